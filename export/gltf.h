#pragma once

// The glTF 2.0 scene of the run's cameras (see export_file in
// export/camera_export.h): as a .gltf text with its buffer embedded, or as a
// .glb binary container.

#include "export/camera_export.h"

#include <string>

// The .gltf file: JSON, its one buffer a base64 data URI.
std::string gltf_text(const export_scene& scene);

// The .glb file: the 12-byte header, the JSON chunk (padded with blanks) and
// the binary chunk holding the buffer.
std::string glb_bytes(const export_scene& scene);
