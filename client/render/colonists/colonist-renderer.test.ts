import { describe, expect, it } from 'vitest';
import type { ColonistRows, ColonyTables } from '../../engine/colony';
import type { WorldGround } from '../world-ground';
import { createColonistRenderer, type ColonistModel, type ColonistRenderer } from './colonist-renderer';

const FIELDS = ['id', 'x', 'y', 'state', 'jobType', 'jobPhase', 'targetX', 'targetY', 'faceX', 'faceY', 'errand', 'warming',
  'carryWeight', 'hunger', 'cold', 'tiredness', 'health', 'coldJitter', 'light', 'weapon', 'tool', 'stuck', 'nightShift'];
const tables = {
  rowFields: FIELDS,
  rowStride: FIELDS.length,
  errandKinds: [],
  activityStates: ['idle', 'moving', 'walking', 'wandering', 'eating', 'sleeping', 'arriving'],
  jobTypes: ['chop', 'mine'],
  jobPhases: ['none', 'travel', 'work'],
  storageHeader: [],
  activityCodes: [],
  tiers: [],
} as ColonyTables;

/** Rows the test rewrites between frames: [id, x, y, state name, carry]. */
function colony(list: () => Array<[number, number, number, string, number]>) {
  const fields = Object.fromEntries(FIELDS.map((f, i) => [f, i])) as ColonistRows['fields'];
  return {
    tables,
    rows(): ColonistRows {
      const entries = list();
      const values = new Float64Array(entries.length * FIELDS.length).fill(-1);
      entries.forEach(([id, x, y, state, carry], i) => {
        const at = i * FIELDS.length;
        values[at + fields.id] = id;
        values[at + fields.x] = x;
        values[at + fields.y] = y;
        values[at + fields.state] = tables.activityStates.indexOf(state);
        values[at + fields.carryWeight] = carry;
      });
      return { values, count: entries.length, stride: FIELDS.length, fields };
    },
  };
}

const ground: WorldGround = {
  width: 64,
  height: 64,
  originX: -8,
  originZ: -8,
  inBounds: () => true,
  columnTopY: (x) => (x === 5 ? 3 : 2),
  hasFloor: (x, y) => x === 5 && y === 5,
  isWater: () => false,
  sceneX: (x) => -8 + (x + 0.5) * 0.25,
  sceneZ: (y) => -8 + (y + 0.5) * 0.25,
};

const tick = (): Promise<void> => new Promise((done) => setTimeout(done, 0));

/** The figures' roots (the group also holds the shared torch and breath batches). */
const figureRoots = (renderer: ColonistRenderer) =>
  renderer.group.children.filter((c) => c.userData.colonistId !== undefined);

describe('colonist figures without the model', () => {
  it('stand as blocks on the tile centre and its floor, lie down asleep, and show the satchel while carrying', async () => {
    let list: Array<[number, number, number, string, number]> = [[1, 5, 5, 'idle', 0], [2, 3.4, 7, 'sleeping', 2]];
    const renderer = createColonistRenderer({ colony: colony(() => list), ground, worldSeed: 9, loadModel: async () => null });
    await tick();
    renderer.update(1 / 30);
    expect(renderer.readout()).toMatchObject({ model: 'failed', figures: 2, blocks: 2, rigged: 0 });
    const [first, second] = figureRoots(renderer);
    expect(first!.position.toArray()).toEqual([ground.sceneX(5), 3 + 0.055, ground.sceneZ(5)]);
    // Rounded to tile 3 for its height; drawn at its continuous position.
    expect(second!.position.x).toBeCloseTo(ground.sceneX(3.4));
    expect(second!.position.y).toBeCloseTo(2 + 0.17);
    expect(second!.rotation.x).toBeCloseTo(Math.PI / 2);
    const satchelShown = (root: typeof first) => {
      let shown = false;
      root!.traverse((o) => {
        if (o.rotation.y === Math.PI / 2 && o.visible && o.children.length === 3) shown = true;
      });
      return shown;
    };
    expect([satchelShown(first), satchelShown(second)]).toEqual([false, true]);
    // Walking east, the figure turns toward +x at no more than 12 rad/s.
    list = [[1, 5.2, 5, 'walking', 0], [2, 3.4, 7, 'sleeping', 2]];
    renderer.update(0.05);
    expect(first!.rotation.y).toBeCloseTo(0.6);
    for (let i = 0; i < 10; i++) {
      list = [[1, 5.2 + 0.1 * (i + 1), 5, 'walking', 0], [2, 3.4, 7, 'sleeping', 2]];
      renderer.update(0.05);
    }
    expect(first!.rotation.y).toBeCloseTo(Math.PI / 2);
    renderer.dispose();
  });

  it('removes a colonist that dies before the model arrives after the 1.2 s fallback death', async () => {
    let list: Array<[number, number, number, string, number]> = [[1, 4, 4, 'idle', 0], [2, 6, 6, 'idle', 0]];
    const never = new Promise<ColonistModel | null>(() => undefined);
    const renderer = createColonistRenderer({ colony: colony(() => list), ground, worldSeed: 9, loadModel: () => never });
    renderer.update(1 / 30);
    expect(renderer.readout()).toMatchObject({ model: 'loading', figures: 2, rigged: 0, blocks: 0 });
    list = [[1, 4, 4, 'idle', 0]];
    renderer.update(0.1);
    expect(renderer.readout()).toMatchObject({ figures: 1, dying: 1 });
    expect(figureRoots(renderer)).toHaveLength(2);
    // 1.1 s into the death it still fades; by 1.2 s it is gone.
    for (let i = 0; i < 10; i++) renderer.update(0.1);
    expect(renderer.readout().dying).toBe(1);
    renderer.update(0.15);
    expect(renderer.readout()).toMatchObject({ figures: 1, dying: 0 });
    expect(figureRoots(renderer)).toHaveLength(1);
    renderer.dispose();
  });
});

describe('block figures in a fight', () => {
  const FIGHT_FIELDS = [...FIELDS, 'combat', 'rallying', 'weaponId', 'toolId'];
  const fightTables = { ...tables, rowFields: FIGHT_FIELDS, rowStride: FIGHT_FIELDS.length } as ColonyTables;
  const fields = Object.fromEntries(FIGHT_FIELDS.map((f, i) => [f, i])) as ColonistRows['fields'];
  /** One colonist at (5, 5): combat 1 fight, 2 flee, 0 none; weapon 7 equipped. */
  const rowsOf = (combat: number, x = 5): ColonistRows => {
    const values = new Float64Array(FIGHT_FIELDS.length).fill(-1);
    values[fields.id] = 1;
    values[fields.x] = x;
    values[fields.y] = 5;
    values[fields.state] = 0;
    values[fields.carryWeight] = 0;
    values[fields.combat] = combat;
    values[fields.rallying] = 0;
    values[fields.weaponId] = 7;
    return { values, count: 1, stride: FIGHT_FIELDS.length, fields };
  };

  it('face the wolf, bob with their blows and hold the weapon only while in combat', async () => {
    let rows = rowsOf(1);
    const renderer = createColonistRenderer({
      colony: { tables: fightTables, rows: () => rows },
      ground,
      worldSeed: 9,
      loadModel: async () => null,
      wolves: () => new Map([[3, { x: 8, y: 5 }]]),
      weapons: () => new Map([[7, { kind: 'weapon', type: 'spear', durability: 10, maximum: 60 }]]),
    });
    await tick();
    const pitches: number[] = [];
    for (let i = 0; i < 30; i++) {
      renderer.update(1 / 30);
      pitches.push(figureRoots(renderer)[0]!.rotation.x);
    }
    const root = figureRoots(renderer)[0]!;
    // Facing the wolf to the east.
    expect(root.rotation.y).toBeCloseTo(Math.PI / 2, 6);
    expect(Math.max(...pitches)).toBeGreaterThan(0.3);
    expect(Math.min(...pitches)).toBe(0);
    expect(renderer.readout().held).toBe(1);
    rows = rowsOf(0);
    renderer.update(1 / 30);
    expect(renderer.readout().held).toBe(0);
    expect(root.rotation.x).toBe(0);
    // Fleeing on the move still carries it; a fighter on the move does not bob.
    rows = rowsOf(2, 5.2);
    renderer.update(1 / 30);
    expect(renderer.readout().held).toBe(1);
    expect(root.rotation.x).toBe(0);
    renderer.dispose();
  });
});
