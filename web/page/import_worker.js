// The import worker: reads one model file of another format than 3DS with three.js's
// loaders, gathers every mesh's triangles in world space, welds them on position and
// fits them into the program's store with meshoptimizer, and answers with the program's
// list ("QTRI", vertex and triangle counts, positions, corners). The page ends the worker
// when it takes too long, so a file that hangs a loader only fails to open.
import { Matrix4, Vector3 } from 'three';
import { FBXLoader } from 'three/examples/jsm/loaders/FBXLoader.js';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { OBJLoader } from 'three/examples/jsm/loaders/OBJLoader.js';
import { PLYLoader } from 'three/examples/jsm/loaders/PLYLoader.js';
import { STLLoader } from 'three/examples/jsm/loaders/STLLoader.js';
import { MeshoptSimplifier } from 'meshoptimizer';

// The store's capacity (scene/mesh.h).
const MAX_VERTICES = 8333;
const MAX_FACES = 8333;
// Where the relaxed pass stops short, a second topology pass under this bound feeds the
// topology-free one, as the desktop program's fit does.
const LOCKED_BOUND = 0.005;

// Textures are of no use here, and a worker has no image elements: the loaders that ask
// for one get an image that never loads.
if (typeof self.document === 'undefined') {
  const inertElement = () => ({ addEventListener() {}, removeEventListener() {}, style: {} });
  self.document = { createElementNS: inertElement, createElement: inertElement };
}

function extensionOf(name) {
  const match = /\.[^.]*$/.exec(name.toLowerCase());
  return match ? match[0] : '';
}

async function parse(name, bytes) {
  const buffer = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
  const text = () => new TextDecoder().decode(bytes);
  switch (extensionOf(name)) {
    case '.obj': return new OBJLoader().parse(text());
    case '.stl': return new STLLoader().parse(buffer);
    case '.ply': return new PLYLoader().parse(buffer);
    case '.fbx': return new FBXLoader().parse(buffer, '');
    case '.gltf':
    case '.glb':
      return new Promise((resolve, reject) => {
        new GLTFLoader().parse(buffer, '', (gltf) => resolve(gltf.scene), reject);
      });
    default: throw new Error(`the page reads no ${extensionOf(name) || 'such'} files`);
  }
}

// Every triangle of every mesh (or of the one geometry), corners in world space.
function gatherTriangles(parsed) {
  const positions = [];
  const triangles = [];
  const add = (geometry, matrix) => {
    const position = geometry.getAttribute?.('position');
    if (!position || position.count === 0) return;
    const base = positions.length / 3;
    const corner = new Vector3();
    for (let i = 0; i < position.count; ++i) {
      corner.fromBufferAttribute(position, i).applyMatrix4(matrix);
      positions.push(corner.x, corner.y, corner.z);
    }
    const index = geometry.getIndex();
    const count = index ? index.count : position.count;
    for (let i = 0; i + 2 < count; i += 3) {
      for (let k = 0; k < 3; ++k) triangles.push(base + (index ? index.getX(i + k) : i + k));
    }
  };
  if (parsed.isBufferGeometry) {
    add(parsed, new Matrix4());
  } else {
    parsed.updateMatrixWorld(true);
    parsed.traverse((object) => {
      if (object.isMesh) add(object.geometry, object.matrixWorld);
    });
  }
  return { positions: new Float32Array(positions), triangles: new Uint32Array(triangles) };
}

// Merges vertices at equal positions (+0 and -0 alike), keeping the first of each in the
// order met; triangles with a corner that is not a finite position are dropped.
function weld({ positions, triangles }) {
  const count = positions.length / 3;
  for (let i = 0; i < positions.length; ++i) positions[i] += 0;  // -0 becomes +0
  const remap = MeshoptSimplifier.generatePositionRemap(positions, 3);
  const finite = (v) => Number.isFinite(positions[3 * v]) && Number.isFinite(positions[3 * v + 1]) &&
    Number.isFinite(positions[3 * v + 2]);
  const renumber = new Uint32Array(count);
  const welded = [];
  for (let v = 0; v < count; ++v) {
    if (remap[v] !== v) continue;
    renumber[v] = welded.length / 3;
    welded.push(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
  }
  const kept = [];
  for (let t = 0; t + 2 < triangles.length; t += 3) {
    const corners = [triangles[t], triangles[t + 1], triangles[t + 2]];
    if (corners.some((c) => c >= count || !finite(c))) continue;
    for (const c of corners) kept.push(renumber[remap[c]]);
  }
  return { positions: new Float32Array(welded), triangles: new Uint32Array(kept) };
}

// Drops the vertices no triangle uses, keeping the others in their order.
function compact({ positions, triangles }) {
  const count = positions.length / 3;
  const renumber = new Int32Array(count).fill(-1);
  for (const c of triangles) renumber[c] = 0;
  const kept = [];
  for (let v = 0; v < count; ++v) {
    if (renumber[v] < 0) continue;
    renumber[v] = kept.length / 3;
    kept.push(positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]);
  }
  return { positions: new Float32Array(kept), triangles: triangles.map((c) => renumber[c]) };
}

function usedVertices(triangles, count) {
  const used = new Uint8Array(count);
  let n = 0;
  for (const c of triangles) { n += used[c] ^ 1; used[c] = 1; }
  return n;
}

// One reduction toward targetFaces: the topology-keeping simplifier with its bound relaxed
// as far as needed, then, where that stops short, the topology-free one.
function reduce(positions, source, targetFaces) {
  targetFaces = Math.min(targetFaces, source.length / 3);
  const target = targetFaces * 3;
  const [relaxed, relaxedError] = MeshoptSimplifier.simplify(source, positions, 3, target, Number.MAX_VALUE);
  if (relaxed.length <= target) return relaxed;
  const [loose, looseError] = MeshoptSimplifier.simplifySloppy(relaxed, positions, 3, null, target, Number.MAX_VALUE);
  const [bounded, boundedError] = MeshoptSimplifier.simplify(source, positions, 3, target, LOCKED_BOUND);
  const [boundedLoose, boundedLooseError] =
    MeshoptSimplifier.simplifySloppy(bounded, positions, 3, null, target, Number.MAX_VALUE);
  if (boundedLoose.length > 0 &&
      (loose.length === 0 || boundedError + boundedLooseError < relaxedError + looseError)) {
    return boundedLoose;
  }
  return loose.length > 0 ? loose : relaxed;
}

// A model already within the store is left as it is; otherwise it is reduced, aiming lower
// until the vertices fit too, and what still does not fit is cut.
function fit(model) {
  if (model.triangles.length / 3 <= MAX_FACES && model.positions.length / 3 <= MAX_VERTICES) return model;
  let { positions, triangles } = compact(model);
  let target = MAX_FACES;
  let out = triangles;
  for (let attempt = 0; attempt < 8; ++attempt) {
    out = reduce(positions, triangles, target);
    if (out.length / 3 > MAX_FACES) out = out.slice(0, MAX_FACES * 3);
    const used = usedVertices(out, positions.length / 3);
    if (used <= MAX_VERTICES) break;
    target = Math.max(1, Math.floor(target * MAX_VERTICES / used * 0.95));
  }
  return compact({ positions, triangles: out });
}

function asList({ positions, triangles }) {
  const vertices = positions.length / 3;
  const count = triangles.length / 3;
  const list = new Uint8Array(12 + vertices * 12 + count * 12);
  const view = new DataView(list.buffer);
  list.set([0x51, 0x54, 0x52, 0x49]);  // "QTRI"
  view.setUint32(4, vertices, true);
  view.setUint32(8, count, true);
  new Uint8Array(list.buffer, 12, vertices * 12).set(new Uint8Array(positions.buffer, positions.byteOffset, vertices * 12));
  const corners = new Uint32Array(triangles);
  new Uint8Array(list.buffer, 12 + vertices * 12, count * 12).set(new Uint8Array(corners.buffer));
  return list;
}

self.onmessage = async ({ data: { name, bytes } }) => {
  try {
    const parsed = await parse(name, bytes);
    await MeshoptSimplifier.ready;
    const model = fit(weld(gatherTriangles(parsed)));
    if (model.triangles.length === 0) throw new Error('it holds no triangles');
    const list = asList(model);
    self.postMessage({ list }, [list.buffer]);
  } catch (error) {
    self.postMessage({ problem: String(error?.message ?? error) });
  }
};
