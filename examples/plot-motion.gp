# Draws a travoy motion report (travoy ... --report=NAME) as one PNG picture:
#
#   gnuplot -c plot-motion.gp NAME.csv NAME.png
#
# On top, the path seen from above (x to the right, z up the page; POV-Ray's
# y is up) with each frame's view direction as a short tick; below it, the
# step between frames and the pan per frame against the frame number, the
# pan on a logarithmic scale with the seven-second pan as a dashed line: the
# frames above it pan faster than the picture's width in seven seconds.

if (ARGC != 2) {
  print "usage: gnuplot -c plot-motion.gp NAME.csv NAME.png"
  exit status 2
}
report = ARG1
picture = ARG2

set datafile separator comma
set datafile columnheaders

# The extent of the path from above, for the length of the ticks, and the
# frame count, for how many frames one tick stands for (at most 60 ticks).
stats report using "location_x" name "X" nooutput
stats report using "location_z" name "Z" nooutput
stats report using "pan_limit" name "L" nooutput
extent = X_max - X_min > Z_max - Z_min ? X_max - X_min : Z_max - Z_min
# A path with no extent from above (a vertical climb, one frame) is drawn
# one unit wide; every division is of reals, so that no margin is cut to 0.
extent = extent > 0 ? extent : 1.0
tick = extent / 15.0
frames = X_records
every_tick = frames > 60 ? ceil(frames / 60.0) : 1
# The first frame has no step or pan of its own; it is drawn only when it is
# the only one.
first_moving = frames > 1 ? 1 : 0
margin = extent / 10.0

# A view's direction across the ground, scaled to a tick's length (0 for a
# view straight up or down).
ground(dx, dz) = sqrt(dx * dx + dz * dz)
tick_x(dx, dz) = ground(dx, dz) > 0 ? tick * dx / ground(dx, dz) : 0
tick_z(dx, dz) = ground(dx, dz) > 0 ? tick * dz / ground(dx, dz) : 0
view_x = 'column("look_at_x") - column("location_x")'
view_z = 'column("look_at_z") - column("location_z")'

set terminal pngcairo size 800, 1100 font ",10"
set output picture
set multiplot title sprintf("%s: %d frames", report, frames)

# The path from above, at the same scale across and up.
set origin 0, 0.48
set size 1, 0.5
set size ratio -1
set xrange [X_min - margin : X_max + margin]
set yrange [Z_min - margin : Z_max + margin]
set xlabel "x"
set ylabel "z"
set key outside right top
plot report using "location_x":"location_z" with lines lw 1 lc rgb "#1f77b4" title "path", \
     report every every_tick using "location_x":"location_z":(tick_x(@view_x, @view_z)):(tick_z(@view_x, @view_z)) \
       with vectors nohead lw 1.5 lc rgb "#d62728" title "view", \
     report every ::0::0 using "location_x":"location_z" with points pt 7 ps 1.5 lc rgb "#2ca02c" title "first frame"

unset size
set size noratio
set autoscale
set xrange [1 : frames > 1 ? frames : 2]
set key outside top right horizontal
set lmargin 10
set rmargin 4

# The step per frame.
set origin 0, 0.25
set size 1, 0.23
set xlabel ""
set ylabel "step"
set yrange [0 : *]
plot report every ::first_moving using "frame":"step" with lines lw 2 lc rgb "#1f77b4" title "step between frames"

# The pan per frame, logarithmic, against the seven-second pan; pans below a
# hundredth of it (rounding on a straight run) stand at the bottom.
set origin 0, 0
set size 1, 0.25
set xlabel "frame"
set ylabel "pan, degrees"
set yrange [L_max / 100 : *]
set logscale y
plot report every ::first_moving using "frame":(column("pan") > L_max / 100 ? column("pan") : L_max / 100) with lines lw 2 lc rgb "#ff7f0e" title "pan per frame", \
     report using "frame":"pan_limit" with lines dt 2 lw 2 lc rgb "#000000" title "seven-second pan"

unset multiplot
set output
