# Relative error of FastInvSqrt over [1, 4).
# Regenerate with: tools/plot-fast-inv-sqrt-error.sh
set terminal svg size 800,420 dynamic font "sans,12" background rgb "white"
set output "docs/fast_inv_sqrt_error.svg"
set title "FastInvSqrt: relative error against 1/sqrt(x)"
set xlabel "x"
set ylabel "relative error (%)"
set xrange [1:4]
set yrange [-0.19:0.01]
set grid
set key off
set arrow from 1,-0.1753 to 4,-0.1753 nohead dashtype 2 lc rgb "#aa0000"
set label "bound: -0.1753 %" at 1.05,-0.1700 tc rgb "#aa0000"
plot "-" using 1:2 with lines lw 1.5 lc rgb "#1f5fa8"
