#pragma once

// The coordinate plane the preview shows, numbered 1 to 3 in the order of the
// switches that choose it: x across and y down, x across and z down, z across
// and y down.
enum class view_plane { xy = 1, xz = 2, yz = 3 };
