// A line-up of colonist figures driven by hand-made rows instead of the simulation's: the browser tests
// and a developer use it to look at many looks, clips and poses up close. It shares the session's scene,
// ground and model, and is updated only when asked.

import type { ColonistRows, ColonyTables, ColonistRowField } from '../../engine/colony';
import type { WorldGround } from '../world-ground';
import { createColonistRenderer, type CarriedTorchView, type ColonistRenderer, type HeldItemView, type SleeperBed } from './colonist-renderer';

export interface ShowcaseFigure {
  id: number;
  x: number;
  y: number;
  /** An activity state by name ("idle" by default). */
  state?: string;
  /** A job type by name, worked at the face tile. */
  job?: string;
  face?: [number, number];
  carry?: number;
  /** Carries a burning torch (its light equipped). */
  torch?: boolean;
  /** Asleep in this bed (its facing and centre tile). */
  bed?: { orientation: 'n' | 'e' | 's' | 'w'; centerX: number; centerY: number };
  /** Shivering with cold (breathes out in winter). */
  cold?: boolean;
  /** Fighting or fleeing; a fighter in place strikes at the nearest of the showcase's wolves. */
  combat?: 'fight' | 'flee';
  /** The weapon and tool it has equipped (durability of maximum; full by default). */
  weapon?: { type: string; durability?: number; maximum?: number };
  tool?: { type: string; durability?: number; maximum?: number };
}

export interface ColonistShowcase {
  readonly renderer: ColonistRenderer;
  /** Replaces the figures' rows (and the fires sleepers lie by); missing ids die as colonists do. */
  set(figures: readonly ShowcaseFigure[], fires?: ReadonlyArray<{ x: number; y: number }>, wolves?: ReadonlyArray<{ x: number; y: number }>): void;
  update(dt: number): void;
  dispose(): void;
}

export function createColonistShowcase(tables: ColonyTables, ground: WorldGround, worldSeed: number): ColonistShowcase {
  const fields = Object.fromEntries(tables.rowFields.map((name, i) => [name, i])) as Record<ColonistRowField, number>;
  const stride = tables.rowStride;
  let values = new Float64Array(0);
  const rows: ColonistRows = {
    get values() { return values; },
    get count() { return values.length / stride; },
    stride,
    fields,
  };
  let beds: SleeperBed[] = [];
  let torches: CarriedTorchView[] = [];
  let fireList: ReadonlyArray<{ x: number; y: number }> = [];
  let weapons = new Map<number, HeldItemView>();
  let tools = new Map<number, HeldItemView>();
  let wolfPoints = new Map<number, { x: number; y: number }>();
  const renderer = createColonistRenderer({
    colony: { rows: () => rows, tables },
    ground,
    worldSeed,
    beds: () => beds,
    torches: () => torches,
    fires: () => fireList,
    weapons: () => weapons,
    tools: () => tools,
    weaponType: (id) => weapons.get(id)?.type ?? null,
    wolves: () => wolfPoints,
  });
  return {
    renderer,
    set(figures, fires = [], wolves = []) {
      fireList = fires;
      weapons = new Map();
      tools = new Map();
      wolfPoints = new Map(wolves.map((w, i) => [i + 1, w]));
      beds = [];
      torches = [];
      const next = new Float64Array(figures.length * stride).fill(-1);
      figures.forEach((f, i) => {
        const at = i * stride;
        const put = (field: ColonistRowField, value: number): void => void (next[at + fields[field]] = value);
        put('id', f.id);
        put('x', f.x);
        put('y', f.y);
        put('state', Math.max(0, tables.activityStates.indexOf(f.state ?? 'idle')));
        put('jobType', f.job ? tables.jobTypes.indexOf(f.job) : -1);
        put('jobPhase', f.job ? tables.jobPhases.indexOf('work') : 0);
        if (f.face) {
          put('faceX', f.face[0]);
          put('faceY', f.face[1]);
        }
        for (const field of ['carryWeight', 'hunger', 'cold', 'coldJitter', 'warming', 'light', 'stuck', 'nightShift'] as const) put(field, 0);
        put('carryWeight', f.carry ?? 0);
        put('combat', f.combat === 'fight' ? 1 : f.combat === 'flee' ? 2 : 0);
        put('rallying', 0);
        if (f.weapon) {
          const maximum = f.weapon.maximum ?? 60;
          weapons.set(f.id, { kind: 'weapon', type: f.weapon.type, durability: f.weapon.durability ?? maximum, maximum });
          put('weaponId', f.id);
        }
        if (f.tool) {
          const maximum = f.tool.maximum ?? 60;
          tools.set(f.id, { kind: 'tool', type: f.tool.type, durability: f.tool.durability ?? maximum, maximum });
          put('toolId', f.id);
        }
        if (f.torch) {
          put('light', 1);
          torches.push({ owner: f.id, fuel: 12, lit: true });
        }
        if (f.bed && fields.bed !== undefined) {
          const id = 1000 + i;
          beds.push({ id, ...f.bed });
          put('bed', id);
        }
      });
      const cold = figures.filter((f) => f.cold).map((f) => f.id);
      renderer.setShivering(cold);
      renderer.setColdBreath(cold.length > 0);
      values = next;
    },
    update: (dt) => renderer.update(dt),
    dispose: () => renderer.dispose(),
  };
}
