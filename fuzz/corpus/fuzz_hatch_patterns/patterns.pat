0, 0,0, 0,1
;comment
*ANSI31, ANSI Iron, Brick
45, 0,0, 0,.125
*DASH,dashed
0, 0,0, 0,.125, .125,-.125
