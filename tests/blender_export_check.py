# Run by Blender, headless, from tests/render_export.sh:
#
#   blender -b --factory-startup --python-exit-code 1 --python THIS -- \
#       KIND FILE FPS ANGLE ASPECT TARGET SCRIPT...
#
# Imports FILE (KIND "gltf": Blender's glTF importer, a .gltf or .glb; KIND
# "chan": the bundled Nuke .chan importer onto a new camera) and checks, at
# every frame, the camera's world position, view (-Z) and up (+Y) against the
# frame scripts SCRIPT... (one per frame, in order): their location, the
# direction to their look_at and the picture's up POV-Ray works out from their
# sky, in Blender's coordinates. Also the vertical field of view, from the
# horizontal angle in degrees of the frame script's camera (ANGLE where it has
# none) at ASPECT, width over height: a .chan's at every frame (the importer
# keys the lens), a glTF's at frame 1 (Blender 3.4 reads the camera's yfov and
# not the extension that animates it); and, for glTF, the
# objects "path", "control points" and (TARGET "1") "target" and "target
# path". Prints the largest differences; any mismatch raises, which ends
# Blender with exit status 1.
import math
import re
import sys

# Debian's Blender 3.4 runs on numpy 1.24, which dropped the alias np.bool
# that its glTF importer still uses for every mesh (numpy 2 has it again, as
# the same type).
import numpy

numpy.bool = numpy.bool_

import bpy  # noqa: E402

argv = sys.argv[sys.argv.index("--") + 1:]
kind, exported, fps, angle, aspect, target = argv[:6]
scripts = argv[6:]
fps, angle, aspect = int(fps), float(angle), float(aspect)

# POV-Ray's own EPSILON, below which sky x view counts as nothing.
POV_EPSILON = 1e-10
# How close Blender's camera must come: positions to a millionth of the
# scene's size, directions to a millionth (float32 keeps about 6e-8).
TOLERANCE = 1e-6


def vector_after(keyword, text):
    found = re.search(keyword + r"\s*<([^>]*)>", text)
    return [float(v) for v in found.group(1).split(",")] if found else None


def vertical_fov(text):
    """The vertical field of view in radians of the camera's angle in a
    frame script (ANGLE where it has none), at ASPECT."""
    found = re.search(r"\bangle\s+([-+0-9.eE]+)", text)
    horizontal = float(found.group(1)) if found else angle
    return 2 * math.atan(math.tan(math.radians(horizontal) / 2) / aspect)


def sub(a, b):
    return [a[i] - b[i] for i in range(3)]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def unit(v):
    n = math.sqrt(sum(c * c for c in v))
    return [c / n for c in v]


def blender_of(p):
    # POV-Ray's left-handed y-up (x, y, z) is Blender's right-handed z-up (x, z, y).
    return [p[0], p[2], p[1]]


def pov_ray_camera(text):
    """The location, view and picture up of a frame script's camera, as
    POV-Ray computes them: right = sky x view, up = view x right."""
    location = vector_after(r"\blocation", text)
    look_at = vector_after(r"\blook_at", text)
    sky = vector_after(r"\bsky", text) or [0.0, 1.0, 0.0]
    view = unit(sub(look_at, location))
    right = cross(sky, view)
    if all(abs(c) < POV_EPSILON for c in right):
        right = [1.0, 0.0, 0.0]
    up = unit(cross(view, unit(right)))
    return location, look_at, view, up, vertical_fov(text)


cameras = []
for name in scripts:
    with open(name) as f:
        cameras.append(pov_ray_camera(f.read()))
points = [c[0] for c in cameras] + [c[1] for c in cameras]
size = math.dist([min(p[i] for p in points) for i in range(3)],
                 [max(p[i] for p in points) for i in range(3)]) or 1.0

bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = fps
if kind == "gltf":
    bpy.ops.import_scene.gltf(filepath=exported)
    names = ["camera", "path", "control points"]
    if target == "1":
        names += ["target", "target path"]
    missing = [n for n in names if n not in bpy.data.objects]
    if missing:
        raise SystemExit("no object %s among %s" % (missing, list(bpy.data.objects.keys())))
    camera = bpy.data.objects["camera"]
    first_frame = 0  # glTF time (f - 1) / fps is Blender's frame f - 1
else:
    bpy.ops.preferences.addon_enable(module="io_anim_nuke_chan")
    data = bpy.data.cameras.new("camera")
    camera = bpy.data.objects.new("camera", data)
    scene.collection.objects.link(camera)
    bpy.context.view_layer.objects.active = camera
    bpy.ops.import_scene.import_chan(filepath=exported)
    first_frame = 1  # the .chan's frame numbers are the frames'
if camera.type != "CAMERA":
    raise SystemExit("the object 'camera' is a %s" % camera.type)

worst = {"position": 0.0, "view": 0.0, "up": 0.0, "fov": 0.0}
for i, (location, _, view, up, yfov) in enumerate(cameras):
    scene.frame_set(first_frame + i)
    if kind == "chan" or i == 0:
        off = abs(camera.data.angle_y - yfov)
        worst["fov"] = max(worst["fov"], off)
        if off > TOLERANCE:
            raise SystemExit("frame %d: vertical field of view %r, not %r"
                             % (i + 1, camera.data.angle_y, yfov))
    m = camera.matrix_world
    got = {
        "position": (list(m.translation), blender_of(location), size),
        "view": (unit([-m[r][2] for r in range(3)]), blender_of(view), 1.0),
        "up": (unit([m[r][1] for r in range(3)]), blender_of(up), 1.0),
    }
    for what, (have, want, scale) in got.items():
        off = math.dist(have, want) / scale
        worst[what] = max(worst[what], off)
        if off > TOLERANCE:
            raise SystemExit("frame %d: the camera's %s is %s, the frame script's %s"
                             % (i + 1, what, have, want))

fovs = [c[4] for c in cameras]
print("checked %d frames of %s: position within %.2g of the scene's size, view within %.2g, "
      "up within %.2g; vertical field of view within %.2g (%.9f to %.9f)"
      % (len(cameras), exported, worst["position"], worst["view"], worst["up"], worst["fov"],
         min(fovs), max(fovs)))
