#include "preview/preview.h"

// Placeholder until the graphics layer lands: no picture yet, so it returns at
// once as it does when no terminal can be used.
void show_plane_preview(int /*view*/, std::span<const point> /*control_points*/,
                        std::span<const point> /*position*/) {}
