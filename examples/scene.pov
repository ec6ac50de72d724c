// Travoy example template: a small courtyard to fly through.
// Travoy replaces the two vectors of the block below in every frame; as it
// stands, the block views the whole courtyard from above (the test scene uses it).
#version 3.7;
#include "colors.inc"

global_settings { assumed_gamma 1.0 }

camera {
  location <0, 30, -32>
  look_at  <0, 0, -2>
  angle 65
}

light_source { <20, 30, -20> color White }
light_source { <-15, 20, 10> color rgb <0.35, 0.35, 0.45> shadowless }

sky_sphere {
  pigment {
    gradient y
    color_map { [0 color rgb <0.75, 0.85, 1.0>] [1 color rgb <0.15, 0.3, 0.75>] }
  }
}

plane {
  y, 0
  pigment { checker color rgb <0.9, 0.9, 0.85> color rgb <0.3, 0.35, 0.4> scale 2 }
}

sphere {
  <0, 1.5, 0>, 1.5
  pigment { color Red }
  finish { phong 0.8 reflection 0.2 }
}

box { <-7, 0, 2>, <-5, 3, 4> pigment { color rgb <0.2, 0.6, 0.3> } }
cone { <4, 0, 3>, 1.2, <4, 4, 3>, 0 pigment { color Yellow } }
torus { 1.5, 0.3 rotate x*90 translate <-3, 2, -4> pigment { color Blue } }
cylinder { <4, 0, -3>, <4, 2.5, -3>, 0.7 pigment { color Orange } }
