# Run by Blender, headless, from scripts/make-docs-images.sh:
#
#   blender -b --factory-startup --python-exit-code 1 --python export-picture.py -- SHOT.gltf PICTURE.png
#
# Imports the exported SHOT.gltf with Blender's glTF importer and renders,
# with the Workbench engine from above and behind, the path as a blue tube,
# the control points as red balls and the exported camera at every tenth
# frame as a yellow pyramid opening along its view, over a grey floor.
import math
import sys

# Debian's Blender 3.4 runs on numpy 1.24, which dropped the alias np.bool
# that its glTF importer still uses for every mesh.
import numpy

numpy.bool = numpy.bool_

import bpy  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

gltf, picture = sys.argv[sys.argv.index("--") + 1:]
bpy.ops.wm.read_factory_settings(use_empty=True)
scene = bpy.context.scene
scene.render.fps = 25
bpy.ops.import_scene.gltf(filepath=gltf)
objects = bpy.data.objects
camera = objects["camera"]


def world_vertices(obj):
    return [obj.matrix_world @ v.co for v in obj.data.vertices]


# The path: a line strip, which renders as nothing, drawn as a tube through
# its vertices.
along = world_vertices(objects["path"])
curve = bpy.data.curves.new("path tube", type="CURVE")
curve.dimensions = "3D"
curve.bevel_depth = 0.12
spline = curve.splines.new("POLY")
spline.points.add(len(along) - 1)
for p, v in zip(spline.points, along):
    p.co = (v.x, v.y, v.z, 1.0)
tube = objects.new("path tube", curve)
scene.collection.objects.link(tube)
tube.color = (0.1, 0.35, 0.9, 1)

for v in world_vertices(objects["control points"]):
    bpy.ops.mesh.primitive_uv_sphere_add(radius=0.45, location=v)
    bpy.context.active_object.color = (0.9, 0.15, 0.1, 1)

# The camera at every tenth frame (Blender's frame f - 1 is travoy's frame f):
# a pyramid whose tip is the camera, opening along its -Z.
frames = len(along)
for frame in range(0, frames, 10):
    scene.frame_set(frame)
    bpy.ops.mesh.primitive_cone_add(vertices=4, radius1=0.9, depth=1.6)
    cone = bpy.context.active_object
    cone.matrix_world = (camera.matrix_world @ Matrix.Translation((0, 0, -0.8)) @
                         Matrix.Rotation(math.pi / 4, 4, "Z"))
    cone.color = (1.0, 0.75, 0.1, 1)

bpy.ops.mesh.primitive_plane_add(size=200, location=(0, 0, 0))
bpy.context.active_object.color = (0.8, 0.8, 0.8, 1)

# A camera of the picture's own, above and behind the path, aimed at its middle.
low = Vector([min(v[i] for v in along) for i in range(3)])
high = Vector([max(v[i] for v in along) for i in range(3)])
centre = (low + high) / 2
overview = objects.new("overview", bpy.data.cameras.new("overview"))
overview.data.lens = 35
scene.collection.objects.link(overview)
overview.location = centre + Vector((-0.55, -0.75, 0.75)) * (high - low).length
overview.rotation_euler = (centre - overview.location).to_track_quat("-Z", "Y").to_euler()
scene.camera = overview

scene.render.engine = "BLENDER_WORKBENCH"
scene.display.shading.light = "STUDIO"
scene.display.shading.color_type = "OBJECT"
scene.display.shading.show_shadows = True
scene.render.resolution_x = 480
scene.render.resolution_y = 360
scene.render.resolution_percentage = 100
scene.render.image_settings.file_format = "PNG"
scene.render.filepath = picture
bpy.ops.render.render(write_still=True)
