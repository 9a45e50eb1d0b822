Data{
	Colors = "1  4"
	Dims = 2
}
Rows{
	Row0 = "1 4"
}
