Data{
	Colors = "4"
	Size = 9
	NumberSize = 7
	Dims = 1, 30
}
Rows{
	Row0 = "4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4 4"
}
