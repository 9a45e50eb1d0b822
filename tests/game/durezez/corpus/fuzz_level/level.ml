Data{
	Colors = "1 2"
	Size = 3
	NumberSize = 1
	Dims = 4, 4
	Score = 0
	Mistakes = 0, 5
	Position = 100, 50
	SecondsForStars = 0
	Time = 0, 0
	StarsLost = 0
}
Rows{
	Row0 = "1 1 0 1"
	Row1 = "2 0 0 1"
	Row2 = "0 2 2 1"
	Row3 = "1 0 0 0"
}
