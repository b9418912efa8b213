// Every living colonist as an animated, individually coloured figure, and their deaths. One skinned model
// ("models/colonist.glb") is loaded once for the program; each colonist gets its own clone, repainted in
// vertex colours from its own palette over the look derived from the model's texture, with blinking eye
// blocks and a satchel while it carries something. The clip follows the colonist's activity and cross-
// fades on a change; the figure turns toward where it goes or works at a limited rate and sways for its
// status. Sleepers lie in their bed or turned away from a nearby fire; bone gestures (eating, and the
// others as their activities arrive) lie over the clip; a colonist with its light equipped carries a torch
// whose light joins the scene's light pool; shivering colonists breathe out in winter. Eyes, satchels,
// torches and breath are instanced batches shared by all figures, so a rigged colonist costs one draw of
// its own. If the model cannot be loaded the colonists are two blocks each.
//
// Reads only: the colonists' rows (one typed view per frame, no object per colonist), the beds, fires and
// carried torches as the session hands them over, and the ground.

import {
  AnimationMixer,
  Bone,
  Euler,
  BoxGeometry,
  BufferAttribute,
  BufferGeometry,
  Color,
  DoubleSide,
  Group,
  LoopOnce,
  LoopRepeat,
  Matrix4,
  Mesh,
  MeshBasicMaterial,
  Object3D,
  Quaternion,
  SkinnedMesh,
  SphereGeometry,
  SRGBColorSpace,
  Vector3,
  type AnimationAction,
  type AnimationClip,
  type Material,
  type MeshLambertMaterial,
  type MeshStandardMaterial,
} from 'three';
import { GLTFLoader } from 'three/examples/jsm/loaders/GLTFLoader.js';
import { clone as cloneSkinned } from 'three/examples/jsm/utils/SkeletonUtils.js';
import type { ColonistRows, ColonyTables } from '../../engine/colony';
import { makeLitMaterial, makeStandardMaterial } from '../lit-material';
import { FLOOR_LIFT, type WorldGround } from '../world-ground';
import { COLONIST_PARTS, deriveColonistLook, type ColonistLook } from './colonist-look';
import {
  blinkScale,
  CHOP_STRIKE_PHASE,
  CLIP_NAMES,
  CLIP_PLAY,
  colonistRole,
  crossedPhase,
  CROSS_FADE_SECONDS,
  swayRoll,
  turnToward,
  TURN_RATE,
  WANDER_WALK_SPEED,
  sleeperPose,
  type ClipName,
  type Facing,
} from './colonist-motion';
import { colonistPalette } from './colonist-palette';
import {
  attackMoment,
  blendGesture,
  chooseGesture,
  gestureOverride,
  gestureTurns,
  type GestureName,
  type GestureState,
} from './colonist-gestures';
import { createInstanceBatch } from '../effects/instance-batch';
import { withInstanceOpacity } from '../effects/instanced-opacity';
import type { LightSource } from '../effects/light-pool';
import { itemGeometries, itemModel, toolKind, TORCH_PARTS, wearTint } from '../items/item-models';
import type { InstanceBatch } from '../effects/instance-batch';

export const COLONIST_MODEL_PATH = 'models/colonist.glb';
const MODEL_SCALE = 0.9;
const HEAD_TOP = 1.12;

/**
 * The sleeping pose, live-tunable from the page (window.colonistSleepTune): how far a sleeper sinks in a
 * bed and on the ground, where it lies from the bed's head, and its tilt. Read every frame.
 */
export const colonistSleepTune = { drop: 0.171, bedHeadOffset: 1.8, groundDrop: 0.234, tiltX: -0.3, tiltZ: 0 };
const FALLBACK_DEATH_SECONDS = 1.2;
/** The hand of a figure without bones (in the model's frame: facing +x, right side +z). */
export const FALLBACK_HAND_ANCHOR: readonly [number, number, number] = [0.057, 0.412, 0.191];

interface Grip { grip: [number, number, number]; rotation: [number, number, number]; scale: number }
/**
 * How each weapon and tool sits in the hand, live-tunable (window.colonistWeaponTune, colonistToolTune):
 * the item's grip point, its turn and its size; position = anchor − (grip × scale, turned).
 */
export const colonistWeaponTune: Record<string, Grip> = {
  quarterstaff: { grip: [0, 0.018, 0], rotation: [0, 0, 0.9], scale: 1.5 },
  spear: { grip: [-0.1, 0.015, 0], rotation: [0, 0, 0.6], scale: 1.4 },
  shortsword: { grip: [-0.15, 0.013, 0], rotation: [0, 0, 0.5], scale: 1.2 },
  bow: { grip: [0, 0, -0.19], rotation: [-0.8791, -0.0528, 0.4099], scale: 1.4 },
};
export const colonistToolTune: Record<string, Grip> = {
  axe: { grip: [-0.14, 0.014, 0], rotation: [0, 0, 0.55], scale: 1.3 },
  pickaxe: { grip: [-0.14, 0.014, 0], rotation: [0, 0, 0.55], scale: 1.3 },
};

/** The tool kind a job's work needs (the job table's tools); null for work without a tool. */
const JOB_TOOLS: Readonly<Record<string, 'axe' | 'pickaxe'>> = { chop: 'axe', 'chop-log': 'axe', mine: 'pickaxe', 'break-boulder': 'pickaxe' };
export function neededToolKind(jobType: string): 'axe' | 'pickaxe' | null {
  return JOB_TOOLS[jobType] ?? null;
}

/** A held weapon or tool as the figures read it. */
export interface HeldItemView {
  kind: 'weapon' | 'tool';
  type: string;
  durability: number;
  maximum: number;
}
const BED_STEP: Readonly<Record<Facing, readonly [number, number]>> = { n: [0, -1], e: [1, 0], s: [0, 1], w: [-1, 0] };

const COLOURS = {
  fallbackBody: 0xb5763f,
  fallbackHead: 0xe4c9a8,
  highlight: 0x49d6ff,
  fallbackSatchel: 0xc89146,
  satchel: 0x6b4d2c,
  eyes: 0x17120d,
} as const;

/** The loaded model with its look, shared by every figure. */
export interface ColonistModel {
  scene: Object3D;
  /** The clips by the program's names (the file's first eight, in order). */
  clips: Map<ClipName, AnimationClip>;
  look: ColonistLook | null;
  /** The look's geometry attributes, shared by every figure (never disposed with one). */
  shared: { position: BufferAttribute; normal: BufferAttribute; skinIndex: BufferAttribute; skinWeight: BufferAttribute } | null;
}

export type ColonistModelLoader = () => Promise<ColonistModel | null>;

const modelLoads = new Map<string, Promise<ColonistModel | null>>();

/** Loads the model once per address for the program; null (with a warning) when it cannot be had. */
export function loadColonistModel(url: string = `${import.meta.env.BASE_URL}${COLONIST_MODEL_PATH}`): Promise<ColonistModel | null> {
  let load = modelLoads.get(url);
  if (!load) {
    load = new GLTFLoader().loadAsync(url).then(
      (gltf) => prepareModel(gltf.scene, gltf.animations, readTexturePixels),
      (error: unknown) => {
        console.warn('[kelmarn] the colonist model could not be loaded — drawing colonists as blocks:', error);
        return null;
      },
    );
    modelLoads.set(url, load);
  }
  return load;
}

type PixelReader = (image: unknown) => { width: number; height: number; data: ArrayLike<number> };

/** The texture's pixels through an offscreen canvas. */
function readTexturePixels(image: unknown): { width: number; height: number; data: ArrayLike<number> } {
  const source = image as CanvasImageSource & { width: number; height: number };
  const canvas = document.createElement('canvas');
  canvas.width = source.width;
  canvas.height = source.height;
  const context = canvas.getContext('2d', { willReadFrequently: true });
  if (!context) throw new Error('no 2D canvas to read the texture');
  context.drawImage(source, 0, 0);
  return context.getImageData(0, 0, canvas.width, canvas.height);
}

export function prepareModel(scene: Object3D, animations: readonly AnimationClip[], readPixels: PixelReader): ColonistModel {
  const clips = new Map<ClipName, AnimationClip>();
  animations.slice(0, CLIP_NAMES.length).forEach((clip, i) => clips.set(CLIP_NAMES[i]!, clip));
  let look: ColonistLook | null = null;
  let shared: ColonistModel['shared'] = null;
  try {
    const mesh = firstSkinnedMesh(scene);
    if (!mesh) throw new Error('the model has no skinned mesh');
    const geometry = mesh.geometry;
    const material = (Array.isArray(mesh.material) ? mesh.material[0] : mesh.material) as MeshStandardMaterial | undefined;
    const image: unknown = material?.map?.image;
    if (!image) throw new Error('the model has no texture');
    // Plain arrays, whatever the file's layout (attributes may be interleaved).
    const attribute = (name: string): Float32Array => {
      const a = geometry.getAttribute(name);
      if (!a) throw new Error(`the model has no ${name}`);
      const out = new Float32Array(a.count * a.itemSize);
      for (let i = 0; i < a.count; i++) {
        for (let c = 0; c < a.itemSize; c++) out[i * a.itemSize + c] = a.getComponent(i, c);
      }
      return out;
    };
    look = deriveColonistLook({
      positions: attribute('position'),
      normals: attribute('normal'),
      uvs: attribute('uv'),
      skinIndices: attribute('skinIndex'),
      skinWeights: attribute('skinWeight'),
      index: geometry.index ? Array.from({ length: geometry.index.count }, (_, i) => geometry.index!.getX(i)) : null,
      boneNames: mesh.skeleton.bones.map((bone) => bone.name),
      image: readPixels(image),
    });
    shared = {
      position: new BufferAttribute(look.positions, 3),
      normal: new BufferAttribute(look.normals, 3),
      skinIndex: new BufferAttribute(look.skinIndices, 4),
      skinWeight: new BufferAttribute(look.skinWeights, 4),
    };
  } catch (error) {
    console.warn('colonist look derivation failed — keeping the baked texture', error);
    look = null;
    shared = null;
  }
  return { scene, clips, look, shared };
}

function firstSkinnedMesh(root: Object3D): SkinnedMesh | null {
  let found: SkinnedMesh | null = null;
  root.traverse((object) => {
    if (!found && (object as SkinnedMesh).isSkinnedMesh) found = object as SkinnedMesh;
  });
  return found;
}

/** One colonist's colours per triangle corner, linear, from its palette and the look's brightness. */
export function colonistVertexColours(look: ColonistLook, id: number, worldSeed: number): Float32Array {
  const palette = colonistPalette(id, worldSeed);
  // The palette is sRGB; the brightness scales the painted colour before it is made linear.
  const base = new Map(COLONIST_PARTS.map((part) => {
    const hex = palette[part];
    return [part, [((hex >> 16) & 255) / 255, ((hex >> 8) & 255) / 255, (hex & 255) / 255] as const];
  }));
  const out = new Float32Array(look.parts.length * 9);
  const colour = new Color();
  look.parts.forEach((part, t) => {
    const c = base.get(part)!;
    const b = look.brightness[t]!;
    colour.setRGB(Math.min(1, c[0] * b), Math.min(1, c[1] * b), Math.min(1, c[2] * b), SRGBColorSpace);
    for (let k = 0; k < 3; k++) out.set([colour.r, colour.g, colour.b], t * 9 + k * 3);
  });
  return out;
}

// ---- The renderer --------------------------------------------------------------------------------

/** A bed as the sleepers read it (the engine's bed list). */
export interface SleeperBed {
  id: number;
  orientation: Facing;
  centerX: number;
  centerY: number;
}

/** A carried torch as its owner's figure reads it (the engine's torch rows). */
export interface CarriedTorchView {
  owner: number;
  fuel: number;
  lit: boolean;
}

export interface ColonistRendererOptions {
  colony: { rows(): ColonistRows; readonly tables: ColonyTables };
  ground: WorldGround;
  worldSeed: number;
  /** The beds, by id through their rows' "bed" field; none when omitted. */
  beds?: () => readonly SleeperBed[];
  /** The fires sleepers lie by (tile positions). */
  fires?: () => ReadonlyArray<{ x: number; y: number; fuel?: number }>;
  /** The carried torches this frame. */
  torches?: () => readonly CarriedTorchView[];
  /** The platform's random source, for the flicker and the breath. */
  random?: () => number;
  /** The wolves' tile points by id this frame, for the fighters to face and strike; none when omitted. */
  wolves?: () => ReadonlyMap<number, { x: number; y: number }>;
  /** An item's type by id ("bow", "spear", …), for the fighter's gesture; null when unknown. */
  weaponType?: (weaponId: number) => string | null;
  /** The weapons by id and the tools by id (separate counters), for what the figures hold; none when omitted. */
  weapons?: () => ReadonlyMap<number, HeldItemView>;
  tools?: () => ReadonlyMap<number, HeldItemView>;
  /** The model's loader; the program's one load of models/colonist.glb by default. */
  loadModel?: ColonistModelLoader;
  /** Wall clock in milliseconds, for the status sways (they go on while paused). */
  now?: () => number;
}

export interface ColonistRendererReadout {
  model: 'loading' | 'ready' | 'failed';
  figures: number;
  rigged: number;
  blocks: number;
  dying: number;
  roles: Record<number, string>;
  eyes: number;
  /** Each figure's gesture (or null) by id. */
  gestures: Record<number, string | null>;
  /** Figures lying down to sleep, in a bed or not. */
  sleepers: { inBed: number; onGround: number };
  torches: number;
  breath: number;
  /** Weapons and tools in hands this frame. */
  held: number;
}

export interface ColonistRenderer {
  readonly group: Group;
  update(dt: number): void;
  setHighlighted(id: number | null): void;
  /** Jumps the gesture clock to the blow or the release, so the visible strike meets the hit. */
  notifyAttack(id: number, kind: 'melee' | 'bow', wolfId?: number): void;
  /** Where the colonist's shown weapon was drawn this frame (an arrow leaves from there), or null. */
  weaponWorldPos(id: number): Vector3 | null;
  /** Winter breath from the shivering colonists. */
  setColdBreath(on: boolean): void;
  /** The carried torches' lights this frame, for the light pool (reused objects). */
  lightSources(): readonly LightSource[];
  /** The point above a colonist's head (tile top + floor + 1.12) into out; null for an unknown id. */
  headWorldPos(id: number, out: Vector3): Vector3 | null;
  shake(id: number): void;
  setTrembling(ids: Iterable<number>): void;
  setShivering(ids: Iterable<number>): void;
  /** The ids whose chop clip crossed its blow this frame. */
  getChopStrikes(): readonly number[];
  readout(): ColonistRendererReadout;
  dispose(): void;
}

interface Figure {
  id: number;
  root: Group;
  kind: 'pending' | 'rigged' | 'blocks';
  mixer: AnimationMixer | null;
  actions: Map<ClipName, AnimationAction>;
  role: ClipName | null;
  active: AnimationAction | null;
  /** Where each eye sits on the head bone; the eyes of every figure are drawn as one instanced batch. */
  eyes: Object3D[];
  eyeScaleY: number[];
  /**
   * The satchel's parts, shown together while the colonist carries something. On a rig they are anchors on
   * Spine02 drawn by the shared satchel batches; on blocks, one group of meshes.
   */
  satchel: Object3D[];
  /** Materials of this figure alone (highlight, fading); shared ones are not listed. */
  materials: Array<MeshLambertMaterial | MeshStandardMaterial | MeshBasicMaterial>;
  geometries: BufferGeometry[];
  skeletons: Array<{ dispose(): void }>;
  prevX: number;
  prevY: number;
  yaw: number;
  targetYaw: number;
  prevChopPhase: number;
  bones: Map<string, Bone>;
  gesture: GestureState;
  /** The wolf this colonist last struck at, so it keeps facing that one. */
  foeId: number | null;
  /** The hands' mounts (a frame in the bind pose's space that follows the bone) and their anchors. */
  hands: { right: HandMount; left: HandMount } | null;
  /** Where the shown weapon was drawn this frame, or null. */
  weaponAt: Vector3 | null;
  /** How far a block figure fighting in place stands back from its wolf (eases toward 0.16). */
  brace: number;
  /** Asleep this frame, and where: in a bed or not. */
  asleep: 'bed' | 'ground' | null;
  tileX: number;
  tileY: number;
  top: number;
}

interface HandMount {
  frame: Object3D;
  anchor: Vector3;
}

interface Dying {
  figure: Figure;
  age: number;
  /** The death clip's length, for rigged figures. */
  clipLength: number | null;
}

const SHARED_ATTRIBUTES = ['position', 'normal', 'skinIndex', 'skinWeight'] as const;

export function createColonistRenderer(options: ColonistRendererOptions): ColonistRenderer {
  const { colony, ground, worldSeed } = options;
  const now = options.now ?? (() => performance.now());
  const group = new Group();
  group.name = 'colonists';
  const figures = new Map<number, Figure>();
  const dying: Dying[] = [];
  const shaken = new Map<number, number>();
  let trembling = new Set<number>();
  let shivering = new Set<number>();
  let highlighted: number | null = null;
  let strikes: number[] = [];
  let time = 0;
  let disposed = false;

  let model: ColonistModel | null = null;
  let modelState: ColonistRendererReadout['model'] = 'loading';
  (options.loadModel ?? (() => loadColonistModel()))().then(
    (loaded) => {
      if (disposed) return;
      model = loaded;
      modelState = loaded ? 'ready' : 'failed';
      for (const figure of figures.values()) if (figure.kind === 'pending') fillFigure(figure);
    },
    () => {
      modelState = 'failed';
      for (const figure of figures.values()) if (figure.kind === 'pending') fillFigure(figure);
    },
  );

  // Shared shapes, built once.
  const box = new BoxGeometry(1, 1, 1);
  const sphere = new SphereGeometry(0.5, 8, 6);
  const eyeMaterial = new MeshBasicMaterial({ color: COLOURS.eyes });
  // Eyes and satchels repeat on every rigged figure: one instanced batch each (two for the satchel's box
  // and ball shapes), posed from their anchors on the bones each frame. The satchel fades with a dying
  // figure through its per-instance opacity.
  const satchelMaterial = withInstanceOpacity(makeLitMaterial({ color: COLOURS.satchel, flatShading: true, roughness: 0.9, metalness: 0 }));
  const eyeBatch = createInstanceBatch(group, box, eyeMaterial, { capacity: 16, name: 'colonist-eyes' });
  const satchelBoxes = createInstanceBatch(group, box, satchelMaterial, { opacity: true, castShadow: true, capacity: 24, name: 'colonist-satchels' });
  const satchelBalls = createInstanceBatch(group, sphere, satchelMaterial, { opacity: true, castShadow: true, capacity: 8, name: 'colonist-satchel-bags' });
  // The hovered colonist's satchel glows with the rest of it: its parts go to a glowing copy of the batches.
  const glowSatchelMaterial = withInstanceOpacity(makeLitMaterial({ color: COLOURS.satchel, emissive: COLOURS.highlight, flatShading: true, roughness: 0.9, metalness: 0 }));
  const glowSatchelBoxes = createInstanceBatch(group, box, glowSatchelMaterial, { opacity: true, castShadow: true, capacity: 4, name: 'colonist-satchel-hovered' });
  const glowSatchelBalls = createInstanceBatch(group, sphere, glowSatchelMaterial, { opacity: true, castShadow: true, capacity: 2, name: 'colonist-satchel-bag-hovered' });
  const satchelBatches = [satchelBoxes, satchelBalls, glowSatchelBoxes, glowSatchelBalls];
  const fields = colony.rows().fields;
  const tables = colony.tables;
  const stateIndex = (name: string): number => tables.activityStates.indexOf(name);
  const SLEEPING = stateIndex('sleeping');
  const WANDERING = stateIndex('wandering');
  const WORK_PHASE = tables.jobPhases.indexOf('work');

  function newFigure(id: number, x: number, y: number): Figure {
    const root = new Group();
    root.rotation.order = 'YXZ';
    root.userData.colonistId = id;
    group.add(root);
    const figure: Figure = {
      id,
      root,
      kind: 'pending',
      mixer: null,
      actions: new Map(),
      role: null,
      active: null,
      eyes: [],
      eyeScaleY: [],
      satchel: [],
      materials: [],
      geometries: [],
      skeletons: [],
      prevX: x,
      prevY: y,
      yaw: 0,
      targetYaw: 0,
      prevChopPhase: 0,
      bones: new Map(),
      gesture: { name: null, weight: 0, time: 0 },
      foeId: null,
      hands: null,
      weaponAt: null,
      brace: 0,
      asleep: null,
      tileX: Math.round(x),
      tileY: Math.round(y),
      top: 0,
    };
    if (modelState !== 'loading') fillFigure(figure);
    return figure;
  }

  function fillFigure(figure: Figure): void {
    if (model) buildRigged(figure, model);
    else buildBlocks(figure);
    if (highlighted === figure.id) applyHighlight(figure, true);
  }

  /** A mesh's transform given in model space, re-expressed in a bone's bind space. */
  function attachInBindSpace(mesh: SkinnedMesh, boneName: string, object: Object3D, modelMatrix: Matrix4): boolean {
    const index = mesh.skeleton.bones.findIndex((bone) => bone.name === boneName);
    if (index < 0) return false;
    const bone = mesh.skeleton.bones[index]!;
    const local = mesh.skeleton.boneInverses[index]!.clone().multiply(modelMatrix);
    local.decompose(object.position, object.quaternion, object.scale);
    bone.add(object);
    return true;
  }

  function buildRigged(figure: Figure, shared: ColonistModel): void {
    const clone = cloneSkinned(shared.scene);
    const holder = new Group();
    holder.scale.setScalar(MODEL_SCALE);
    holder.rotation.y = -Math.PI / 2;
    holder.add(clone);
    const mesh = firstSkinnedMesh(clone);
    clone.traverse((object) => {
      if ((object as Bone).isBone) figure.bones.set(object.name, object as Bone);
    });
    clone.traverse((object) => {
      const m = object as Mesh;
      if (!m.isMesh) return;
      m.castShadow = true;
      m.frustumCulled = false;
      if (m === mesh && shared.look) return;
      const material = (m.material as MeshStandardMaterial).clone();
      material.flatShading = true;
      m.material = material;
      figure.materials.push(material);
    });
    if (mesh && (mesh as { skeleton?: unknown }).skeleton) figure.skeletons.push(mesh.skeleton);
    if (mesh && shared.look && shared.shared) {
      const geometry = new BufferGeometry();
      for (const name of SHARED_ATTRIBUTES) geometry.setAttribute(name, shared.shared[name]);
      geometry.setAttribute('color', new BufferAttribute(colonistVertexColours(shared.look, figure.id, worldSeed), 3));
      geometry.computeBoundingSphere();
      mesh.geometry = geometry;
      figure.geometries.push(geometry);
      const material = makeLitMaterial({ vertexColors: true, flatShading: true, roughness: 0.9, metalness: 0, side: DoubleSide });
      mesh.material = material;
      figure.materials.push(material);
      const eyes = shared.look.eyes;
      if (eyes) {
        const r = eyes.radius;
        const normal = new Vector3(...eyes.normal);
        const turn = new Quaternion().setFromUnitVectors(new Vector3(0, 0, 1), normal);
        for (const centre of eyes.centres) {
          const eye = new Object3D();
          const at = new Vector3(...centre).addScaledVector(normal, r);
          const matrix = new Matrix4().compose(at, turn, new Vector3(2.4 * r, 2.8 * r, 1.2 * r));
          if (attachInBindSpace(mesh, 'Head', eye, matrix)) {
            figure.eyes.push(eye);
            figure.eyeScaleY.push(eye.scale.y);
          }
        }
      }
    }
    if (mesh) {
      const hand = (name: string): HandMount | null => {
        const index = mesh.skeleton.bones.findIndex((bone) => bone.name === name);
        if (index < 0) return null;
        const frame = new Object3D();
        attachInBindSpace(mesh, name, frame, new Matrix4());
        const anchor = new Vector3().setFromMatrixPosition(mesh.skeleton.boneInverses[index]!.clone().invert());
        return { frame, anchor };
      };
      const right = hand('R_Hand');
      const left = hand('L_Hand');
      if (right && left) figure.hands = { right, left };
    }
    // Centred on its bind-pose box, lowest point on the ground.
    const positions = (mesh?.geometry.getAttribute('position')?.array ?? []) as ArrayLike<number>;
    if (positions.length >= 3) {
      let minX = Infinity, maxX = -Infinity, minY = Infinity, minZ = Infinity, maxZ = -Infinity;
      for (let i = 0; i < positions.length; i += 3) {
        minX = Math.min(minX, positions[i]!);
        maxX = Math.max(maxX, positions[i]!);
        minY = Math.min(minY, positions[i + 1]!);
        minZ = Math.min(minZ, positions[i + 2]!);
        maxZ = Math.max(maxZ, positions[i + 2]!);
      }
      clone.position.set(-(minX + maxX) / 2, -minY, -(minZ + maxZ) / 2);
    }
    if (mesh) {
      const parts: Array<[BufferGeometry, [number, number, number], [number, number, number], number]> = [
        [box, [0.1, 0.22, 0.19], [-0.14, 0.565, 0], 0],
        [sphere, [0.07, 0.17, 0.15], [-0.185, 0.56, 0], 0],
        [box, [0.15, 0.016, 0.045], [-0.03, 0.6, 0.06], -0.2],
        [box, [0.15, 0.016, 0.045], [-0.03, 0.6, -0.06], -0.2],
      ];
      for (const [shape, scale, at, roll] of parts) {
        const part = new Object3D();
        part.userData.shape = shape === sphere ? 'sphere' : 'box';
        const matrix = new Matrix4().compose(
          new Vector3(...at),
          new Quaternion().setFromAxisAngle(new Vector3(0, 0, 1), roll),
          new Vector3(...scale),
        );
        // Without the bone there is no satchel on the rig.
        if (!attachInBindSpace(mesh, 'Spine02', part, matrix)) break;
        figure.satchel.push(part);
      }
      setSatchel(figure, false);
    }
    figure.root.add(holder);
    const mixer = new AnimationMixer(clone);
    for (const [name, clip] of shared.clips) {
      const action = mixer.clipAction(clip);
      const play = CLIP_PLAY[name];
      action.setLoop(play.loop ? LoopRepeat : LoopOnce, play.loop ? Infinity : 1);
      action.clampWhenFinished = !play.loop;
      action.timeScale = play.speed;
      figure.actions.set(name, action);
    }
    figure.mixer = mixer;
    figure.kind = 'rigged';
    playRole(figure, 'idle');
  }

  function buildBlocks(figure: Figure): void {
    const body = makeLitMaterial({ color: COLOURS.fallbackBody, flatShading: true, roughness: 0.9, metalness: 0 });
    const head = makeLitMaterial({ color: COLOURS.fallbackHead, flatShading: true, roughness: 0.9, metalness: 0 });
    const bag = makeLitMaterial({ color: COLOURS.fallbackSatchel, flatShading: true, roughness: 0.9, metalness: 0 });
    figure.materials.push(body, head, bag);
    const holder = new Group();
    const bodyMesh = new Mesh(box, body);
    bodyMesh.scale.set(0.34, 0.5, 0.34);
    bodyMesh.position.y = 0.25;
    const headMesh = new Mesh(box, head);
    headMesh.scale.setScalar(0.26);
    headMesh.position.y = 0.63;
    bodyMesh.castShadow = headMesh.castShadow = true;
    holder.add(bodyMesh, headMesh);
    const satchel = new Group();
    satchel.rotation.y = Math.PI / 2;
    const bagMesh = new Mesh(box, bag);
    bagMesh.scale.set(0.098, 0.2, 0.18);
    bagMesh.position.set(0.21, 0.2, 0);
    satchel.add(bagMesh);
    for (const side of [-1, 1]) {
      const strap = new Mesh(box, bag);
      strap.scale.set(0.2, 0.014, 0.04);
      strap.position.set(0.12, 0.42, side * 0.06);
      strap.rotation.z = -0.5;
      satchel.add(strap);
    }
    satchel.visible = false;
    holder.add(satchel);
    figure.satchel = [satchel];
    figure.root.add(holder);
    // One mount on the root serves both hands, in the model's frame.
    const frame = new Object3D();
    frame.rotation.y = -Math.PI / 2;
    frame.scale.setScalar(MODEL_SCALE);
    figure.root.add(frame);
    const mount = { frame, anchor: new Vector3(...FALLBACK_HAND_ANCHOR) };
    figure.hands = { right: mount, left: mount };
    figure.kind = 'blocks';
  }

  function setSatchel(figure: Figure, visible: boolean): void {
    for (const part of figure.satchel) part.visible = visible;
  }

  function playRole(figure: Figure, role: ClipName): void {
    if (figure.role === role) return;
    const next = figure.actions.get(role) ?? figure.actions.get('idle');
    figure.role = role;
    if (!next || next === figure.active) return;
    if (figure.active) figure.active.fadeOut(CROSS_FADE_SECONDS);
    next.reset().setEffectiveWeight(1).fadeIn(CROSS_FADE_SECONDS).play();
    figure.active = next;
  }

  function applyHighlight(figure: Figure, on: boolean): void {
    for (const material of figure.materials) {
      if ('emissive' in material) material.emissive.setHex(on ? COLOURS.highlight : 0x000000);
    }
  }

  function firstWaterBeside(x: number, y: number): [number, number] | null {
    for (const [dx, dy] of [[1, 0], [-1, 0], [0, 1], [0, -1]] as const) {
      if (ground.isWater(x + dx, y + dy)) return [x + dx, y + dy];
    }
    return null;
  }

  function startDeath(figure: Figure): void {
    for (const material of figure.materials) {
      material.transparent = true;
      if ('emissive' in material) material.emissive.setHex(0x000000);
    }
    for (const eye of figure.eyes) eye.visible = false;
    let clipLength: number | null = null;
    const death = figure.actions.get('death');
    if (figure.kind === 'rigged' && death) {
      if (figure.active && figure.active !== death) figure.active.fadeOut(CROSS_FADE_SECONDS);
      death.reset().fadeIn(CROSS_FADE_SECONDS).play();
      figure.active = death;
      figure.role = 'death';
      clipLength = death.getClip().duration;
    }
    figure.root.rotation.z = 0;
    dying.push({ figure, age: 0, clipLength });
  }

  function setOpacity(figure: Figure, opacity: number): void {
    for (const material of figure.materials) material.opacity = opacity;
  }

  function disposeFigure(figure: Figure): void {
    group.remove(figure.root);
    turnedBones.delete(figure);
    figure.mixer?.stopAllAction();
    for (const material of figure.materials) material.dispose();
    for (const geometry of figure.geometries) {
      // The look's attributes are shared by every figure: only this figure's colours go with it.
      for (const name of SHARED_ATTRIBUTES) geometry.deleteAttribute(name);
      geometry.dispose();
    }
    for (const skeleton of figure.skeletons) skeleton.dispose();
  }

  /** A rigged figure's eyes and satchel into the shared batches, posed on its bones as they stand now. */
  function drawAttachments(figure: Figure, opacity: number): void {
    if (figure.kind !== 'rigged') return;
    const shown = figure.eyes.some((eye) => eye.visible) || figure.satchel.some((part) => part.visible);
    if (!shown) return;
    figure.root.updateMatrixWorld(true);
    for (const eye of figure.eyes) if (eye.visible) eyeBatch.add(eye.matrixWorld);
    const glowing = highlighted === figure.id && figure.materials.some((m) => 'emissive' in m && m.emissive.getHex() !== 0);
    for (const part of figure.satchel) {
      if (!part.visible) continue;
      const ball = part.userData.shape === 'sphere';
      const batch = glowing ? (ball ? glowSatchelBalls : glowSatchelBoxes) : ball ? satchelBalls : satchelBoxes;
      batch.add(part.matrixWorld, undefined, opacity);
    }
  }

  function updateDying(dt: number): void {
    for (let i = dying.length - 1; i >= 0; i--) {
      const entry = dying[i]!;
      entry.age += dt;
      const { figure, age } = entry;
      let done: boolean;
      if (entry.clipLength !== null) {
        figure.mixer?.update(dt);
        const fadeStart = entry.clipLength + 0.3;
        const opacity = age <= fadeStart ? 1 : Math.max(0, 1 - (age - fadeStart) / 0.5);
        setOpacity(figure, opacity);
        done = age >= fadeStart + 0.5;
        if (!done) drawAttachments(figure, opacity);
      } else {
        const p = age / FALLBACK_DEATH_SECONDS;
        const u = Math.min(1, p / 0.45);
        figure.root.rotation.x = (u * Math.PI) / 2;
        figure.root.scale.set(1 + 0.15 * u, 1 - 0.7 * u, 1 + 0.15 * u);
        setOpacity(figure, p <= 0.45 ? 1 : Math.max(0, 1 - (p - 0.45) / 0.55));
        done = age >= FALLBACK_DEATH_SECONDS;
      }
      if (done) {
        disposeFigure(figure);
        dying.splice(i, 1);
      }
    }
  }

  // ---- Sleeping places, fires, gestures, carried torches and breath ----------------------------

  const IDLE = stateIndex('idle');
  const bedsById = new Map<number, SleeperBed>();
  let fireList: ReadonlyArray<{ x: number; y: number; fuel?: number }> = [];
  const torchesByOwner = new Map<number, CarriedTorchView>();
  const random = options.random ?? Math.random;
  let breathOn = false;
  const breathPoints: number[] = [];

  function nearestFuelledFire(tx: number, ty: number): { x: number; y: number } | null {
    let best: { x: number; y: number } | null = null;
    let bestDistance = Infinity;
    for (const fire of fireList) {
      if (!((fire.fuel ?? 1) > 0)) continue;
      const d = (fire.x - tx) ** 2 + (fire.y - ty) ** 2;
      if (d < bestDistance) {
        best = fire;
        bestDistance = d;
      }
    }
    return best;
  }

  // The bones a gesture turned last frame, with their poses before it: the clip poses only the bones it
  // animates, so a turn must never pile up from frame to frame on one it leaves alone.
  const turnedBones = new Map<Figure, Array<[Bone, Quaternion]>>();
  const turnAxis = new Vector3();
  const turnQuat = new Quaternion();

  function restoreGestureBones(figure: Figure): void {
    const turned = turnedBones.get(figure);
    if (!turned) return;
    for (const [bone, rest] of turned) bone.quaternion.copy(rest);
    turnedBones.delete(figure);
  }

  function applyGesture(figure: Figure): void {
    const { name, time: t, weight } = figure.gesture;
    if (!name) return;
    const turned: Array<[Bone, Quaternion]> = [];
    for (const turn of gestureTurns(name, t, weight)) {
      const bone = figure.bones.get(turn.bone);
      if (!bone) continue;
      if (!turned.some(([b]) => b === bone)) turned.push([bone, bone.quaternion.clone()]);
      turnQuat.setFromAxisAngle(turnAxis.set(turn.axis[0], turn.axis[1], turn.axis[2]), turn.angle);
      bone.quaternion.multiply(turnQuat);
    }
    if (turned.length > 0) turnedBones.set(figure, turned);
  }

  // Carried torches, instanced for every figure: the bracket and spent head in one lit batch, the flames
  // in one glowing batch. The torch model stands upright (no lean) in the figure's hand.
  const torchSolidMaterial = makeLitMaterial({ flatShading: true, roughness: 0.9, metalness: 0 });
  const torchFlameMaterial = new MeshBasicMaterial({ transparent: true, opacity: 0.92, depthWrite: false });
  const torchSolid = createInstanceBatch(group, box, torchSolidMaterial, { colours: true, castShadow: true, capacity: 8, name: 'carried-torch' });
  const torchFlames = createInstanceBatch(group, box, torchFlameMaterial, { colours: true, capacity: 8, name: 'carried-torch-flames' });
  const torchLights: LightSource[] = [];
  const torchLightPool: LightSource[] = [];
  const TORCH = {
    at: new Vector3(0.26, 0.3, 0.04),
    turn: new Quaternion().setFromEuler(new Euler(0.6, 0, -0.5)),
    scale: new Vector3(0.7, 0.7, 0.7),
    bracket: new Color(TORCH_PARTS.bracket.colour),
    spent: new Color(TORCH_PARTS.spent.colour),
    flame: new Color(TORCH_PARTS.flame.colour).multiplyScalar(TORCH_PARTS.flame.intensity),
    hot: new Color(TORCH_PARTS.hotFlame.colour).multiplyScalar(TORCH_PARTS.hotFlame.intensity),
  };
  const torchMatrix = new Matrix4();
  const partMatrix = new Matrix4();
  const outMatrix = new Matrix4();
  const partAt = new Vector3();
  const partScale = new Vector3();
  const noTurn = new Quaternion();
  const lightAt = new Vector3();

  function drawTorch(figure: Figure, torch: CarriedTorchView): void {
    figure.root.updateMatrix();
    torchMatrix.compose(TORCH.at, TORCH.turn, TORCH.scale).premultiply(figure.root.matrix);
    const part = (batch: typeof torchSolid, y: number, w: number, h: number, colour: Color): void => {
      partMatrix.compose(partAt.set(0, y, 0), noTurn, partScale.set(w, h, w));
      outMatrix.multiplyMatrices(torchMatrix, partMatrix);
      batch.add(outMatrix, colour);
    };
    const P = TORCH_PARTS;
    part(torchSolid, P.bracket.y, P.bracket.width, P.bracket.height, TORCH.bracket);
    if (torch.lit) {
      part(torchFlames, P.flame.y, P.flame.width, P.flame.height, TORCH.flame);
      part(torchFlames, P.hotFlame.y, P.hotFlame.width, P.hotFlame.height, TORCH.hot);
    } else {
      part(torchSolid, P.spent.y, P.spent.width, P.spent.height, TORCH.spent);
    }
    const light = (torchLightPool[torchLights.length] ??= { x: 0, y: 0, z: 0, intensity: 0, distance: 4, decay: 2 });
    lightAt.set(0, TORCH_PARTS.lightY, 0).applyMatrix4(torchMatrix);
    light.x = lightAt.x;
    light.y = lightAt.y;
    light.z = lightAt.z;
    const flicker = 0.85 + 0.15 * Math.sin(11 * time + 2.3 * figure.id) + (random() - 0.5) * 0.06;
    const fuel = Math.min(1, Math.max(0, torch.fuel / 12));
    light.intensity = torch.lit ? (0.4 + 1.2 * fuel) * flicker : 0;
    torchLights.push(light);
  }

  // Cold breath: 18 puffs, one instanced batch with an opacity of their own.
  const BREATH_PUFFS = 18;
  const breathMaterial = withInstanceOpacity(new MeshBasicMaterial({ color: 0xe4ecf0, depthWrite: false }));
  const breath = createInstanceBatch(group, box, breathMaterial, { opacity: true, capacity: BREATH_PUFFS, renderOrder: 1, name: 'breath' });
  const puffs = Array.from({ length: BREATH_PUFFS }, () => ({ x: 0, y: 0, z: 0, vx: 0, vy: 0, vz: 0, age: 0, life: 0, alive: false }));

  // Held weapons and tools: per model (type and broken state) one instanced batch for all figures for its
  // wood-like parts and one for its steel (standard material, so it keeps its sheen under lambert), the
  // instance colour the wear tint. A broken item's detached piece stays out of the hand.
  const heldMaterial = makeLitMaterial({ vertexColors: true, flatShading: true, roughness: 0.7, metalness: 0 });
  const heldSteel = makeStandardMaterial({ vertexColors: true, flatShading: true, metalness: 0.6, roughness: 0.35 });
  const heldBatches = new Map<string, InstanceBatch[]>();
  const heldGeometries: BufferGeometry[] = [];
  const heldTurn = new Quaternion();
  const heldEuler = new Euler();
  const heldAt = new Vector3();
  const heldScale = new Vector3();
  const heldMatrix = new Matrix4();
  const heldOut = new Matrix4();
  const heldTint = new Color();
  function heldBatch(kind: 'weapon' | 'tool', type: string, broken: boolean): InstanceBatch[] {
    const key = `${kind}:${type}:${broken ? 1 : 0}`;
    let batches = heldBatches.get(key);
    if (!batches) {
      const baked = itemGeometries(itemModel(kind, type, broken), true);
      batches = [];
      for (const [geometry, material, name] of [[baked.solid, heldMaterial, `held-${key}`], [baked.metal, heldSteel, `held-${key}-steel`]] as const) {
        if (!geometry) continue;
        heldGeometries.push(geometry);
        batches.push(createInstanceBatch(group, geometry, material, { capacity: 8, colours: true, castShadow: true, name }));
      }
      heldBatches.set(key, batches);
    }
    return batches;
  }
  /** One held item posed by its grip at the mount; returns where it was drawn. */
  function drawHeld(figure: Figure, item: HeldItemView, mount: HandMount): Vector3 {
    const tune = item.kind === 'weapon' ? (colonistWeaponTune[item.type] ?? colonistWeaponTune.quarterstaff!) : (colonistToolTune[toolKind(item.type)] ?? colonistToolTune.axe!);
    figure.root.updateMatrixWorld(true);
    heldTurn.setFromEuler(heldEuler.set(tune.rotation[0], tune.rotation[1], tune.rotation[2]));
    heldAt.set(tune.grip[0], tune.grip[1], tune.grip[2]).multiplyScalar(tune.scale).applyQuaternion(heldTurn).negate().add(mount.anchor);
    heldMatrix.compose(heldAt, heldTurn, heldScale.setScalar(tune.scale));
    heldOut.multiplyMatrices(mount.frame.matrixWorld, heldMatrix);
    const broken = !(item.durability > 0);
    heldTint.setScalar(wearTint(item.durability, item.maximum));
    for (const batch of heldBatch(item.kind, item.type, broken)) batch.add(heldOut, heldTint);
    return new Vector3().setFromMatrixPosition(heldOut);
  }

  function beginFrame(): void {
    for (const batches of heldBatches.values()) for (const batch of batches) batch.begin();
    eyeBatch.begin();
    for (const batch of satchelBatches) batch.begin();
    torchSolid.begin();
    torchFlames.begin();
    torchLights.length = 0;
    breathPoints.length = 0;
    bedsById.clear();
    for (const bed of options.beds?.() ?? []) bedsById.set(bed.id, bed);
    fireList = options.fires?.() ?? [];
    torchesByOwner.clear();
    for (const torch of options.torches?.() ?? []) torchesByOwner.set(torch.owner, torch);
  }

  function finishFrame(dt: number): void {
    for (const batches of heldBatches.values()) for (const batch of batches) batch.finish();
    eyeBatch.finish();
    for (const batch of satchelBatches) batch.finish();
    torchSolid.finish();
    torchFlames.finish();
    const step = dt > 0 && Number.isFinite(dt) ? dt : 0;
    const points = breathPoints.length / 4;
    if (points > 0 && step > 0) {
      const wanted = 0.8 * points * step;
      let emit = Math.floor(wanted) + (random() < wanted - Math.floor(wanted) ? 1 : 0);
      for (const puff of puffs) {
        if (emit <= 0) break;
        if (puff.alive) continue;
        const k = Math.min(points - 1, Math.floor(random() * points)) * 4;
        const yaw = breathPoints[k + 3]!;
        puff.x = breathPoints[k]!;
        puff.y = breathPoints[k + 1]!;
        puff.z = breathPoints[k + 2]!;
        puff.vx = Math.sin(yaw) * 0.12;
        puff.vy = 0.1 + random() * 0.1;
        puff.vz = Math.cos(yaw) * 0.12;
        puff.age = 0;
        puff.life = 0.6 + random() * 0.4;
        puff.alive = true;
        emit--;
      }
    }
    breath.begin();
    for (const puff of puffs) {
      if (!puff.alive) continue;
      puff.age += step;
      if (puff.age >= puff.life) {
        puff.alive = false;
        continue;
      }
      puff.x += puff.vx * step;
      puff.y += puff.vy * step;
      puff.z += puff.vz * step;
      const a = puff.age / puff.life;
      const size = 0.03 + 0.06 * a;
      const opacity = 0.4 * Math.min(1, a / 0.2) * (a <= 0.5 ? 1 : 1 - (a - 0.5) / 0.5);
      partMatrix.compose(partAt.set(puff.x, puff.y, puff.z), noTurn, partScale.set(size, size, size));
      breath.add(partMatrix, undefined, opacity);
    }
    breath.finish();
  }

  const seen = new Set<number>();

  /** The wolf a fighter faces: the one it last struck at while it lives, else the nearest. */
  function foeOf(figure: Figure, x: number, y: number, wolves: ReadonlyMap<number, { x: number; y: number }> | null): { x: number; y: number } | null {
    if (!wolves || wolves.size === 0) return null;
    const known = figure.foeId === null ? undefined : wolves.get(figure.foeId);
    if (known) return known;
    let best: { x: number; y: number } | null = null;
    let bestD = Infinity;
    for (const w of wolves.values()) {
      const d = Math.max(Math.abs(w.x - x), Math.abs(w.y - y));
      if (d < bestD) {
        bestD = d;
        best = w;
      }
    }
    return best;
  }

  return {
    group,
    update(dt) {
      time += dt;
      const wall = now() / 1000;
      strikes = [];
      for (const [id, age] of shaken) {
        if (age + dt > 0.45) shaken.delete(id);
        else shaken.set(id, age + dt);
      }
      const rows = colony.rows();
      const values = rows.values;
      const stride = rows.stride;
      const wolves = options.wolves?.() ?? null;
      const weaponItems = options.weapons?.() ?? null;
      const toolItems = options.tools?.() ?? null;
      seen.clear();
      beginFrame();
      for (let at = 0; at + stride <= values.length; at += stride) {
        const id = values[at + fields.id]!;
        const x = values[at + fields.x]!;
        const y = values[at + fields.y]!;
        if (!Number.isFinite(id) || !Number.isFinite(x) || !Number.isFinite(y)) continue;
        seen.add(id);
        let figure = figures.get(id);
        if (!figure) {
          figure = newFigure(id, x, y);
          figures.set(id, figure);
        }
        const state = values[at + fields.state]!;
        const stateName = tables.activityStates[state] ?? 'idle';
        const sleeping = state === SLEEPING;
        const wandering = state === WANDERING;
        const jobTypeIndex = values[at + fields.jobType]!;
        const working = values[at + fields.jobPhase] === WORK_PHASE && jobTypeIndex >= 0;
        const jobType = jobTypeIndex >= 0 ? (tables.jobTypes[jobTypeIndex] ?? null) : null;

        // Place: the tile centre on its column top, lifted by a floor.
        const tx = Math.round(x);
        const ty = Math.round(y);
        const top = ground.columnTopY(tx, ty) + (ground.hasFloor(tx, ty) ? FLOOR_LIFT : 0);
        figure.tileX = tx;
        figure.tileY = ty;
        figure.top = top;
        const root = figure.root;
        root.position.set(ground.sceneX(x), top, ground.sceneZ(y));
        const bedId = values[at + fields.bed]!;
        const bed = sleeping && bedId >= 0 ? (bedsById.get(bedId) ?? null) : null;
        figure.asleep = sleeping ? (bed ? 'bed' : 'ground') : null;

        // Combat: fighting (1) or fleeing (2), moving when it went somewhere since the last frame.
        const dx = x - figure.prevX;
        const dy = y - figure.prevY;
        const moving = dx * dx + dy * dy > 1e-8;
        const combatCode = values[at + fields.combat]!;
        const combat = combatCode === 1 || combatCode === 2 ? { mode: combatCode === 1 ? ('fight' as const) : ('flee' as const), moving } : null;
        const foe = combat?.mode === 'fight' && !sleeping ? foeOf(figure, x, y, wolves) : null;
        const fightingInPlace = combat?.mode === 'fight' && !moving && foe !== null;
        const rallying = values[at + fields.rallying] === 1;

        // Facing: where it moves, else the wolf it fights, else what it works on, else the fire it warms at.
        if (sleeping) {
          // The sleeping pose below sets the yaw.
        } else if (moving) {
          figure.targetYaw = Math.atan2(dx, dy);
        } else if (fightingInPlace && foe) {
          figure.targetYaw = Math.atan2(foe.x - x, foe.y - y);
        } else if (working) {
          const fx = values[at + fields.faceX]!;
          const fy = values[at + fields.faceY]!;
          const gx = values[at + fields.targetX]!;
          const gy = values[at + fields.targetY]!;
          if (fx >= 0 && fy >= 0 && (fx !== tx || fy !== ty)) figure.targetYaw = Math.atan2(fx - x, fy - y);
          else if (gx >= 0 && gy >= 0 && (gx !== tx || gy !== ty)) figure.targetYaw = Math.atan2(gx - x, gy - y);
          else {
            const water = firstWaterBeside(tx, ty);
            if (water) figure.targetYaw = Math.atan2(water[0] - x, water[1] - y);
          }
        } else if (state === IDLE && values[at + fields.warming] === 1) {
          const fire = nearestFuelledFire(tx, ty);
          if (fire && (fire.x !== tx || fire.y !== ty)) figure.targetYaw = Math.atan2(fire.x - x, fire.y - y);
        }
        figure.prevX = x;
        figure.prevY = y;
        if (!sleeping) figure.yaw = turnToward(figure.yaw, figure.targetYaw, TURN_RATE * dt);
        root.rotation.y = figure.yaw;

        const blink = blinkScale(id, time, sleeping);
        figure.eyes.forEach((eye, k) => (eye.scale.y = figure!.eyeScaleY[k]! * blink));
        setSatchel(figure, values[at + fields.carryWeight]! > 0);

        const sway = swayRoll(id, wall, {
          shakenAge: shaken.get(id) ?? null,
          shivering: shivering.has(id),
          trembling: trembling.has(id),
          wandering,
        });
        if (figure.kind === 'rigged') {
          restoreGestureBones(figure);
          let gesturing = false;
          if (sleeping) {
            const pose = sleeperPose(x, y, { bed, fires: fireList }, colonistSleepTune);
            root.position.set(ground.sceneX(pose.x), top - pose.drop, ground.sceneZ(pose.y));
            if (pose.yaw !== null) figure.yaw = figure.targetYaw = pose.yaw;
            root.rotation.y = figure.yaw;
            root.rotation.x = colonistSleepTune.tiltX;
            root.rotation.z = colonistSleepTune.tiltZ;
            figure.gesture = { name: null, weight: 0, time: 0 };
            shaken.delete(id);
          } else {
            const weaponId = values[at + fields.weaponId]!;
            const bow = weaponId >= 0 && options.weaponType?.(weaponId) === 'bow';
            const chosen: GestureName | null = gestureOverride.gesture ?? chooseGesture({ state: stateName, fightingInPlace, bow, rallying });
            figure.gesture = blendGesture(figure.gesture, chosen, dt);
            gesturing = chosen !== null;
            root.rotation.x = 0;
            root.rotation.z = gesturing ? 0 : sway;
          }
          const role: ClipName = gesturing ? 'idle' : colonistRole({ state: stateName, jobType, working, combat, rallying });
          playRole(figure, role);
          const walk = figure.actions.get('walk');
          if (walk) walk.timeScale = wandering ? WANDER_WALK_SPEED : CLIP_PLAY.walk.speed;
          figure.mixer!.update(dt);
          if (figure.gesture.name && figure.gesture.weight > 0.001 && !sleeping) applyGesture(figure);
          if (figure.role === 'chop' && figure.active) {
            const length = figure.active.getClip().duration;
            const phase = length > 0 ? (figure.active.time % length) / length : 0;
            if (crossedPhase(figure.prevChopPhase, phase, CHOP_STRIKE_PHASE) && dt > 0) strikes.push(id);
            figure.prevChopPhase = phase;
          }
        } else if (figure.kind === 'blocks') {
          if (sleeping) {
            if (bed) {
              // Along the bed, 0.38 units from its centre away from the head.
              const [sx, sy] = BED_STEP[bed.orientation];
              figure.yaw = Math.atan2(sx, sy);
              root.position.set(ground.sceneX(bed.centerX) - sx * 0.38, top, ground.sceneZ(bed.centerY) - sy * 0.38);
            } else {
              const pose = sleeperPose(x, y, { bed: null, fires: fireList }, colonistSleepTune);
              if (pose.yaw !== null) figure.yaw = pose.yaw + Math.PI / 2;
            }
            root.rotation.y = figure.yaw;
            root.rotation.x = Math.PI / 2;
            root.rotation.z = 0;
            root.position.y += 0.17;
          } else if (fightingInPlace) {
            // Blows as a bob: a lunge forward from a braced stand and a twist with each.
            const phi = 7.5 * time + id;
            const b = Math.max(0, Math.sin(phi));
            figure.brace += (0.16 - figure.brace) * Math.min(1, 8 * dt);
            root.rotation.x = 0.42 * b;
            root.rotation.z = 0.26 * Math.sin(phi);
            const shift = 0.12 * b - figure.brace;
            root.position.x += Math.sin(figure.yaw) * shift;
            root.position.z += Math.cos(figure.yaw) * shift;
          } else {
            figure.brace = 0;
            root.rotation.x = 0;
            root.rotation.z = sway;
          }
        }

        // The carried torch: while its light is equipped, awake, and the torches know its torch.
        const torch = !sleeping && values[at + fields.light] === 1 ? torchesByOwner.get(id) : undefined;
        if (torch) drawTorch(figure, torch);
        // In hand: the weapon while fighting or fleeing (or under a forced blow), the tool at the work it serves.
        figure.weaponAt = null;
        if (!sleeping && figure.hands) {
          const weaponId = values[at + fields.weaponId]!;
          const forced = gestureOverride.gesture === 'melee' || gestureOverride.gesture === 'bow';
          const weapon = weaponId >= 0 && (combat !== null || forced) ? weaponItems?.get(weaponId) : undefined;
          if (weapon) figure.weaponAt = drawHeld(figure, weapon, weapon.type === 'bow' ? figure.hands.left : figure.hands.right);
          const toolId = values[at + fields.toolId]!;
          const tool = toolId >= 0 && working && jobType ? toolItems?.get(toolId) : undefined;
          if (tool && neededToolKind(jobType!) === toolKind(tool.type)) drawHeld(figure, tool, figure.hands.right);
        }
        drawAttachments(figure, 1);
        if (!sleeping && breathOn && shivering.has(id)) {
          breathPoints.push(root.position.x + Math.sin(figure.yaw) * 0.14, root.position.y + 0.62, root.position.z + Math.cos(figure.yaw) * 0.14, figure.yaw);
        }
      }
      for (const [id, figure] of figures) {
        if (seen.has(id)) continue;
        figures.delete(id);
        shaken.delete(id);
        startDeath(figure);
      }
      updateDying(dt);
      finishFrame(dt);
    },
    notifyAttack(id, kind, wolfId) {
      const figure = figures.get(id);
      if (!figure) return;
      if (wolfId !== undefined) figure.foeId = wolfId;
      if (figure.gesture.name === null || figure.gesture.name === kind) figure.gesture = { name: kind, weight: figure.gesture.weight, time: attackMoment(kind) };
    },
    weaponWorldPos: (id) => figures.get(id)?.weaponAt?.clone() ?? null,
    setColdBreath(on) {
      breathOn = on;
    },
    lightSources: () => torchLights,
    setHighlighted(id) {
      if (highlighted === id) return;
      const previous = highlighted === null ? undefined : figures.get(highlighted);
      if (previous) applyHighlight(previous, false);
      highlighted = id;
      const next = id === null ? undefined : figures.get(id);
      if (next) applyHighlight(next, true);
    },
    headWorldPos(id, out) {
      const figure = figures.get(id);
      if (!figure) return null;
      return out.set(figure.root.position.x, figure.top + HEAD_TOP, figure.root.position.z);
    },
    shake(id) {
      if (figures.has(id)) shaken.set(id, 0);
    },
    setTrembling(ids) {
      trembling = new Set(ids);
    },
    setShivering(ids) {
      shivering = new Set(ids);
    },
    getChopStrikes: () => strikes,
    readout() {
      const roles: Record<number, string> = {};
      let rigged = 0;
      let blocks = 0;
      let eyes = 0;
      for (const figure of figures.values()) {
        roles[figure.id] = figure.role ?? figure.kind;
        if (figure.kind === 'rigged') rigged++;
        if (figure.kind === 'blocks') blocks++;
        eyes += figure.eyes.length;
      }
      const gestures: Record<number, string | null> = {};
      const sleepers = { inBed: 0, onGround: 0 };
      for (const figure of figures.values()) {
        gestures[figure.id] = figure.gesture.name;
        if (figure.asleep === 'bed') sleepers.inBed++;
        if (figure.asleep === 'ground') sleepers.onGround++;
      }
      return {
        model: modelState,
        figures: figures.size,
        rigged,
        blocks,
        dying: dying.length,
        roles,
        eyes,
        gestures,
        sleepers,
        torches: torchLights.length,
        breath: puffs.filter((p) => p.alive).length,
        // Items in hands (the first batch of a model counts every item drawn with it).
        held: [...heldBatches.values()].reduce((sum, batches) => sum + (batches[0]?.count ?? 0), 0),
      };
    },
    dispose() {
      disposed = true;
      for (const figure of figures.values()) disposeFigure(figure);
      for (const entry of dying) disposeFigure(entry.figure);
      figures.clear();
      dying.length = 0;
      eyeBatch.dispose();
      for (const batch of satchelBatches) batch.dispose();
      satchelMaterial.dispose();
      glowSatchelMaterial.dispose();
      torchSolid.dispose();
      torchFlames.dispose();
      for (const batches of heldBatches.values()) for (const batch of batches) batch.dispose();
      for (const geometry of heldGeometries) geometry.dispose();
      heldMaterial.dispose();
      heldSteel.dispose();
      breath.dispose();
      torchSolidMaterial.dispose();
      torchFlameMaterial.dispose();
      breathMaterial.dispose();
      box.dispose();
      sphere.dispose();
      eyeMaterial.dispose();
      group.removeFromParent();
    },
  };
}
