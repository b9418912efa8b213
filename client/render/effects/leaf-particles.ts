// Falling leaves: a fixed pool of 32 small boxes shared by autumn leaf drop and trees being chopped. A
// burst larger than the free slots is cut short rather than recycling leaves in mid-air, so a busy forest
// never makes leaves blink out. Cosmetic only: the platform's ordinary random source, and leaves hold
// still while game time does. The pool is one instanced mesh, each leaf with its own colour and
// opacity, so falling leaves are one draw however many fall.

import { BoxGeometry, Color, Euler, Group, InstancedBufferAttribute, InstancedMesh, Matrix4, Quaternion, Vector3 } from 'three';
import { makeLitMaterial } from '../lit-material';
import { addInstanceOpacity, withInstanceOpacity } from './instanced-opacity';

export const LEAF_POOL_SIZE = 32;
/** Leaves per unit of emission amount. */
export const LEAVES_PER_AMOUNT = 6.5;
const LEAF_SIZE = [0.075, 0.014, 0.055] as const;
const FALL_ACCELERATION = 0.22;
const MAX_FALL_SPEED = 0.55;
const SWAY = 0.2;
// Below this share of its life a leaf fades out linearly.
const FADE_SHARE = 0.4;

/** One slot of the pool as the tests and the renderer read it. */
export interface LeafView {
  readonly alive: boolean;
  readonly position: Vector3;
  readonly rotation: Euler;
  readonly colour: Color;
  readonly opacity: number;
}

interface Leaf {
  position: Vector3;
  rotation: Euler;
  colour: Color;
  opacity: number;
  alive: boolean;
  life: number;
  total: number;
  age: number;
  fall: number;
  vx: number;
  vz: number;
  swayFrequency: number;
  swayPhase: number;
  spinX: number;
  spinZ: number;
}

export interface LeafParticles {
  /** Parent of the pool's instanced mesh; the terrain renderer adds it to its group. */
  readonly group: Group;
  /** The pool's slots, in slot order. */
  readonly slots: readonly LeafView[];
  /** Emits ⌊6.5·amount⌋ leaves, plus one more with the fractional chance, into free slots only. */
  emit(x: number, y: number, z: number, radius: number, height: number, colour: Color, amount: number): void;
  update(dt: number): void;
  /** Hides every leaf. */
  reset(): void;
  /** Leaves in the air. */
  alive(): number;
  dispose(): void;
}

export function createLeafParticles(random: () => number = Math.random): LeafParticles {
  const group = new Group();
  group.name = 'leaves';
  const geometry = new BoxGeometry(...LEAF_SIZE);
  // Each leaf fades on its own: a per-instance opacity over one shared material.
  const material = withInstanceOpacity(makeLitMaterial({ color: 0xffffff, flatShading: true, roughness: 0.9, metalness: 0 }));
  const mesh = new InstancedMesh(geometry, material, LEAF_POOL_SIZE);
  mesh.name = 'leaves';
  mesh.castShadow = false;
  mesh.frustumCulled = false;
  mesh.visible = false;
  mesh.instanceColor = new InstancedBufferAttribute(new Float32Array(LEAF_POOL_SIZE * 3).fill(1), 3);
  const opacities = addInstanceOpacity(mesh, LEAF_POOL_SIZE);
  group.add(mesh);
  const leaves: Leaf[] = [];
  for (let i = 0; i < LEAF_POOL_SIZE; i++) {
    leaves.push({
      position: new Vector3(), rotation: new Euler(), colour: new Color(), opacity: 0,
      alive: false, life: 0, total: 1, age: 0, fall: 0, vx: 0, vz: 0, swayFrequency: 0, swayPhase: 0, spinX: 0, spinZ: 0,
    });
  }
  const matrix = new Matrix4();
  const turn = new Quaternion();
  const one = new Vector3(1, 1, 1);
  const none = new Vector3(0, 0, 0);

  /** Writes every slot into the instances; a slot without a leaf is shrunk to nothing. */
  function draw(): void {
    leaves.forEach((leaf, i) => {
      matrix.compose(leaf.position, turn.setFromEuler(leaf.rotation), leaf.alive ? one : none);
      mesh.setMatrixAt(i, matrix);
      mesh.setColorAt(i, leaf.colour);
      opacities.setX(i, leaf.alive ? leaf.opacity : 0);
    });
    mesh.instanceMatrix.needsUpdate = true;
    mesh.instanceColor!.needsUpdate = true;
    opacities.needsUpdate = true;
    mesh.visible = aliveCount > 0;
  }
  const between = (low: number, high: number): number => low + (high - low) * random();
  const signed = (low: number, high: number): number => (random() < 0.5 ? -1 : 1) * between(low, high);

  function hide(leaf: Leaf): void {
    if (leaf.alive) aliveCount--;
    leaf.alive = false;
  }

  function launch(leaf: Leaf, x: number, y: number, z: number, radius: number, height: number, colour: Color): void {
    const r = Math.sqrt(random()) * radius;
    const theta = random() * Math.PI * 2;
    leaf.position.set(x + r * Math.cos(theta), y + (random() - 0.5) * height, z + r * Math.sin(theta));
    leaf.rotation.set(random() * Math.PI * 2, random() * Math.PI * 2, random() * Math.PI * 2);
    leaf.total = between(1.4, 2.4);
    leaf.life = leaf.total;
    leaf.age = 0;
    leaf.fall = between(0.12, 0.18);
    leaf.vx = between(-0.12, 0.12);
    leaf.vz = between(-0.12, 0.12);
    leaf.swayFrequency = between(1.8, 3.2);
    leaf.swayPhase = random() * Math.PI * 2;
    leaf.spinX = signed(2, 5.5);
    leaf.spinZ = signed(2, 5.5);
    leaf.colour.copy(colour).multiplyScalar(between(0.85, 1.15));
    leaf.opacity = 1;
    leaf.alive = true;
    aliveCount++;
  }

  let aliveCount = 0;

  return {
    group,
    slots: leaves,
    emit(x, y, z, radius, height, colour, amount) {
      if (!(amount > 0) || !Number.isFinite(amount)) return;
      const exact = LEAVES_PER_AMOUNT * amount;
      let count = Math.floor(exact);
      if (random() < exact - count) count++;
      for (const leaf of leaves) {
        if (count <= 0) break;
        if (leaf.alive) continue;
        launch(leaf, x, y, z, radius, height, colour);
        count--;
      }
      draw();
    },
    update(dt) {
      if (!(dt > 0) || aliveCount === 0) return;
      for (const leaf of leaves) {
        if (!leaf.alive) continue;
        leaf.life -= dt;
        if (leaf.life <= 0) {
          hide(leaf);
          continue;
        }
        leaf.age += dt;
        leaf.fall = Math.min(MAX_FALL_SPEED, leaf.fall + FALL_ACCELERATION * dt);
        const sway = leaf.swayFrequency * leaf.age + leaf.swayPhase;
        const p = leaf.position;
        p.x += (leaf.vx + SWAY * Math.sin(sway)) * dt;
        p.y -= leaf.fall * dt;
        p.z += (leaf.vz + SWAY * Math.cos(sway)) * dt;
        leaf.rotation.x += leaf.spinX * dt;
        leaf.rotation.z += leaf.spinZ * dt;
        const share = leaf.life / leaf.total;
        leaf.opacity = share < FADE_SHARE ? share / FADE_SHARE : 1;
      }
      draw();
    },
    reset() {
      for (const leaf of leaves) hide(leaf);
      draw();
    },
    alive: () => aliveCount,
    dispose() {
      for (const leaf of leaves) hide(leaf);
      mesh.dispose();
      material.dispose();
      geometry.dispose();
      group.clear();
    },
  };
}
