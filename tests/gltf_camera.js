// Prints, as a POV-Ray camera block, the camera of an exported .gltf at one
// frame: its node's animated translation and rotation at that frame (read
// through the animation's accessors), turned back from the mirrored
// right-handed coordinates (x, y, -z) into POV-Ray's, the view along the
// node's -Z, the sky its +Y, and the horizontal angle from yfov at the
// aspectRatio.
//
//   node gltf_camera.js FILE.gltf FRAME RIGHT
//
// RIGHT is the camera's right vector text ("x*4/3"), written before the angle.
'use strict';
const fs = require('fs');

const [file, frameText, right] = process.argv.slice(2);
const gltf = JSON.parse(fs.readFileSync(file, 'utf8'));
const uri = gltf.buffers[0].uri;
const buffer = Buffer.from(uri.slice(uri.indexOf(',') + 1), 'base64');
const frame = Number(frameText);

// Element `index` of accessor `a` (float components).
function element(a, index) {
  const accessor = gltf.accessors[a];
  const view = gltf.bufferViews[accessor.bufferView];
  const width = { SCALAR: 1, VEC3: 3, VEC4: 4 }[accessor.type];
  const at = (view.byteOffset || 0) + (accessor.byteOffset || 0) + 4 * width * index;
  return Array.from({ length: width }, (_, i) => buffer.readFloatLE(at + 4 * i));
}

const node = gltf.nodes.findIndex((n) => n.name === 'camera');
const animation = gltf.animations[0];
const sampled = {};
for (const channel of animation.channels) {
  if (channel.target.node !== node) continue;
  const sampler = animation.samplers[channel.sampler];
  if (element(sampler.input, frame - 1)[0] !== Math.fround((frame - 1) / Number(process.env.FPS || 25))) {
    throw new Error('frame ' + frame + ' is not at its time');
  }
  sampled[channel.target.path] = element(sampler.output, frame - 1);
}
const [tx, ty, tz] = sampled.translation;
const [x, y, z, w] = sampled.rotation;
// The rotated +Y and -Z axes.
const up = [2 * (x * y - z * w), 1 - 2 * (x * x + z * z), 2 * (y * z + x * w)];
const back = [2 * (x * z + y * w), 2 * (y * z - x * w), 1 - 2 * (x * x + y * y)];
const location = [tx, ty, -tz];
const sky = [up[0], up[1], -up[2]];
const lookAt = [tx - back[0], ty - back[1], -tz + back[2]];
const perspective = gltf.cameras[gltf.nodes[node].camera].perspective;
const angle = (2 * Math.atan(Math.tan(perspective.yfov / 2) * perspective.aspectRatio) * 180) / Math.PI;
const vector = (v) => '<' + v.map((c) => c.toPrecision(17)).join(', ') + '>';
console.log(`camera {\n  right ${right}\n  angle ${angle.toPrecision(17)}\n` +
            `  location ${vector(location)}\n  sky ${vector(sky)}\n  look_at ${vector(lookAt)}\n}`);
