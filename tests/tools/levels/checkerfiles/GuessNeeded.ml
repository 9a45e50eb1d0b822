Data{
	Colors = "1 "
	Size = 2
	NumberSize = 1
	Dims = 5, 5
	Score = 0
	Mistakes = 0, 5
	Position = 600, 400
	Hints = 3
	SecondsForStars = 0
	Time = 0, 0
	StarsLost = 0
}
Rows{
	Row0 = "0 0 1 1 1"
	Row1 = "1 0 0 0 0"
	Row2 = "0 0 0 1 1"
	Row3 = "0 1 1 0 0"
	Row4 = "1 1 1 0 0"
}
