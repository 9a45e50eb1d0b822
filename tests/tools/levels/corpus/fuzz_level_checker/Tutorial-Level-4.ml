Data{
	Colors = "3 11 7 "
	Size = 6
	NumberSize = 5
	Dims = 9, 10
	Score = 0
	Mistakes = 0, 5
	Position = 458, 274
	Hints = 3
	SecondsForStars = 0
	Time = 0, 0
	StarsLost = 0
}
Rows{
	Row0 = "3 7 7 7 7 7 11 11 11 11"
	Row1 = "3 3 7 7 7 0 11 11 11 7"
	Row2 = "3 3 3 7 7 7 11 11 11 7"
	Row3 = "3 3 3 3 7 7 7 7 7 7"
	Row4 = "3 3 3 3 3 7 7 7 7 7"
	Row5 = "3 3 3 3 3 3 7 7 7 7"
	Row6 = "3 3 3 3 3 3 3 7 7 7"
	Row7 = "3 3 3 3 3 3 3 3 7 7"
	Row8 = "3 3 3 3 3 3 3 3 3 7"
}
