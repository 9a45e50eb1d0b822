Data{
	Colors = "1 "
	Size = 2
	NumberSize = 1
	Dims = 2, 2
	Score = 0
	Mistakes = 0, 5
	Position = 600, 400
	Hints = 3
	SecondsForStars = 0
	Time = 0, 0
	StarsLost = 0
}
Rows{
	Row0 = "1 1"
	Row1 = "1 0"
}
