import { NodeIO, type Document } from '@gltf-transform/core';
import { PNG } from 'pngjs';
import { beforeAll, describe, expect, it } from 'vitest';
import { deriveColonistLook, type ColonistLook } from '../render/colonists/colonist-look';
import {
  BONES,
  CLIPS,
  SLEEP_LOWEST,
  WALK_LENGTH,
  bounds,
  buildColonistModel,
  buildMesh,
  posedPositions,
} from './colonist-model';

let bytes: Uint8Array;
let doc: Document;
let look: ColonistLook;
let boneNames: string[];

beforeAll(async () => {
  bytes = await buildColonistModel();
  doc = await new NodeIO().readBinary(bytes);
  const skin = doc.getRoot().listSkins()[0]!;
  boneNames = skin.listJoints().map((joint) => joint.getName());
  const primitive = doc.getRoot().listMeshes()[0]!.listPrimitives()[0]!;
  const texture = primitive.getMaterial()!.getBaseColorTexture()!;
  const png = PNG.sync.read(Buffer.from(texture.getImage()!));
  look = deriveColonistLook({
    positions: primitive.getAttribute('POSITION')!.getArray()!,
    normals: primitive.getAttribute('NORMAL')!.getArray()!,
    uvs: primitive.getAttribute('TEXCOORD_0')!.getArray()!,
    skinIndices: primitive.getAttribute('JOINTS_0')!.getArray()!,
    skinWeights: primitive.getAttribute('WEIGHTS_0')!.getArray()!,
    index: primitive.getIndices()!.getArray()!,
    boneNames,
    image: { width: png.width, height: png.height, data: png.data },
  });
});

describe('the generated colonist model', () => {
  it('is the same bytes every run', async () => {
    expect(Buffer.from(await buildColonistModel()).equals(Buffer.from(bytes))).toBe(true);
  });

  it('has one skinned mesh, the named bones and the eight clips in order', () => {
    const root = doc.getRoot();
    const skinned = root.listNodes().filter((node) => node.getMesh() && node.getSkin());
    expect(skinned).toHaveLength(1);
    expect(root.listMeshes()).toHaveLength(1);
    for (const name of ['Head', 'Spine02', 'R_Upperarm', 'R_Forearm', 'L_Upperarm', 'R_Hand', 'L_Hand']) {
      expect(boneNames).toContain(name);
    }
    for (const word of ['Neck', 'Foot', 'ToeBase', 'Thigh', 'Calf', 'Hand', 'Forearm', 'Upperarm', 'Clavicle']) {
      expect(boneNames.filter((name) => name.includes(word))).toHaveLength(word === 'Neck' ? 1 : 2);
    }
    // No other node's name holds a body-region word (the derivation reads regions from names).
    const regionWords = /Head|Neck|Foot|ToeBase|Thigh|Calf|Hand|Forearm|Upperarm|Clavicle/;
    const others = root.listNodes().map((node) => node.getName()).filter((name) => !boneNames.includes(name));
    expect(others.filter((name) => regionWords.test(name))).toEqual([]);
    expect(root.listAnimations().map((clip) => clip.getName())).toEqual(['idle', 'afraid', 'sleep', 'death', 'chop', 'run', 'dig', 'walk']);
    const triangles = root.listMeshes()[0]!.listPrimitives()[0]!.getIndices()!.getCount() / 3;
    expect(triangles).toBeGreaterThan(150);
    expect(triangles).toBeLessThan(600);
  });

  it('stands about 1.0 tall, feet at 0, facing +x with the right hand near the fallback anchor', () => {
    const mesh = buildMesh();
    const box = bounds(mesh.positions);
    expect(box.min[1]).toBe(0);
    expect(box.max[1]).toBeGreaterThan(0.95);
    expect(box.max[1]).toBeLessThan(1.05);
    const rightHand = BONES.find((bone) => bone.name === 'R_Hand')!;
    expect(Math.hypot(rightHand.at[0] - 0.057, rightHand.at[1] - 0.412, rightHand.at[2] - 0.191)).toBeLessThan(0.07);
    // The toes point forward.
    const toe = BONES.find((bone) => bone.name === 'R_ToeBase')!;
    expect(toe.at[0]).toBeGreaterThan(0);
  });

  it('sleeps lying on its back along z, head toward −z, centred, its lowest point about 0.26 up', () => {
    const sleep = CLIPS.find((clip) => clip.name === 'sleep')!;
    const mesh = buildMesh();
    const lying = posedPositions(mesh, sleep.at(1));
    const box = bounds(lying);
    expect(box.min[1]).toBeCloseTo(SLEEP_LOWEST, 3);
    expect(box.max[2] - box.min[2]).toBeGreaterThan(0.9);
    expect(Math.abs(box.min[0] + box.max[0])).toBeLessThan(0.01);
    expect(Math.abs(box.min[2] + box.max[2])).toBeLessThan(0.01);
    // The head (the vertices of the Head bone) lies at the −z end, face up.
    const head = BONES.findIndex((bone) => bone.name === 'Head');
    let headZ = 0;
    let headCount = 0;
    for (let v = 0; v < mesh.joints.length / 4; v++) {
      if (mesh.joints[v * 4] !== head) continue;
      headZ += lying[v * 3 + 2]!;
      headCount++;
    }
    expect(headZ / headCount).toBeLessThan(-0.3);
  });

  it('walks a cycle of length L carrying the feet about 0.7·L', () => {
    const walk = CLIPS.find((clip) => clip.name === 'walk')!;
    const mesh = buildMesh();
    const foot = BONES.findIndex((bone) => bone.name === 'L_Foot');
    const footX = (phase: number): number => {
      const posed = posedPositions(mesh, walk.at(phase));
      let sum = 0;
      let n = 0;
      for (let v = 0; v < mesh.joints.length / 4; v++) {
        if (mesh.joints[v * 4] !== foot) continue;
        sum += posed[v * 3]!;
        n++;
      }
      return sum / n;
    };
    const xs = Array.from({ length: 48 }, (_, i) => footX(i / 48));
    // The stance foot sweeps from its front to its back point once per half cycle: twice per cycle.
    const carried = 2 * (Math.max(...xs) - Math.min(...xs));
    expect(carried / WALK_LENGTH).toBeGreaterThan(0.55);
    expect(carried / WALK_LENGTH).toBeLessThan(0.85);
  });

  it('derives every part, the regions as painted and two level eyes from the file', () => {
    expect(new Set(look.parts)).toEqual(new Set(['hair', 'skin', 'tunic', 'pants', 'wraps', 'shoes', 'belt']));
    // Each region's part as painted: thighs carry pants and the tunic's skirt, calves the wraps, hands skin.
    const partsOfBone = (name: string): Set<string> => {
      const bone = boneNames.indexOf(name);
      const out = new Set<string>();
      look.parts.forEach((part, t) => {
        if (look.skinIndices[t * 12] === bone && look.skinWeights[t * 12] === 1) out.add(part);
      });
      return out;
    };
    expect(partsOfBone('L_Thigh')).toEqual(new Set(['pants', 'tunic']));
    expect(partsOfBone('R_Calf')).toEqual(new Set(['wraps']));
    expect(partsOfBone('R_Hand')).toEqual(new Set(['skin']));
    expect(partsOfBone('L_Foot')).toEqual(new Set(['shoes']));
    expect(partsOfBone('Hips')).toEqual(new Set(['tunic', 'belt']));
    expect(partsOfBone('Head')).toEqual(new Set(['skin', 'hair']));
    expect(look.brightness.every((b) => b >= 0.75 && b <= 1.25)).toBe(true);

    const eyes = look.eyes!;
    expect(eyes).not.toBeNull();
    const [a, b] = eyes.centres;
    const apart = Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    expect(apart).toBeGreaterThanOrEqual(0.06);
    expect(apart).toBeLessThanOrEqual(0.1);
    expect(Math.abs(a[1] - b[1])).toBeLessThan(0.002);
    // On the front of the head, looking forward (+x).
    expect(eyes.normal[0]).toBeGreaterThan(0.99);
    expect(a[1]).toBeGreaterThan(0.85);
    expect(eyes.radius).toBeLessThan(0.02);
  });
});
