// Construction. build.road_ms_wasm: milliseconds of one road plan the way the road tool makes it on every
// pointer move (the page's planRoad binding under node, so the crossing is included): a route of at least
// 300 tiles at width 4 from the home stockpile on the standard start (seed 12345, 1088 × 1088). The hovered
// end alternates between two neighbouring tiles so each call plans afresh instead of reading the planner's
// remembered plan. Goal ≤ 10 ms. sim.step_us_build: the native benchmark build/step_1000_walls, the median
// microseconds of one step over 30 game seconds with 1000 wall blueprints, 8 colonists and goods stored
// (engine/bench/build_bench.cpp). Goal ≤ 300 µs. Its mean and slowest step are printed beside it: most steps
// find every colonist busy and skip the dispatcher, while one that plans deliveries over the 1000
// blueprints takes milliseconds.

const ROUTE_TILES = 300;
const WIDTH = 4;

function record(native, name) {
  const found = native.get(name) ?? [...native.entries()].find(([key]) => key.startsWith(`${name}/`))?.[1];
  if (!found) throw new Error(`native benchmark ${name} missing`);
  return found;
}

// The first end, going round the home in eight directions, whose route is at least ROUTE_TILES long.
function roadEnds(engine, sim, home) {
  const reach = ROUTE_TILES - 1;
  const directions = [[1, 0], [0, 1], [-1, 0], [0, -1], [1, 1], [-1, 1], [1, -1], [-1, -1]];
  for (const [dx, dy] of directions) {
    for (let back = 0; back < 60; back += 4) {
      const ex = home[0] + dx * (reach - back + 20);
      const ey = home[1] + dy * (reach - back + 20);
      if (ex < 1 || ey < 1 || ex >= 1087 || ey >= 1087) continue;
      const bounds = {
        x0: Math.max(0, Math.min(home[0], ex) - 64), y0: Math.max(0, Math.min(home[1], ey) - 64),
        x1: Math.min(1088, Math.max(home[0], ex) + 65), y1: Math.min(1088, Math.max(home[1], ey) + 65),
      };
      const route = engine.findTilePath(sim, home[0], home[1], ex, ey, { maxExpansions: 20000, bounds });
      const next = engine.planRoad(sim, home[0], home[1], ex + 1, ey, WIDTH, 'timber');
      if (route.found && route.path.length >= ROUTE_TILES && next.status === 'ok') {
        return { end: [ex, ey], routeTiles: route.path.length };
      }
    }
  }
  throw new Error(`no ${ROUTE_TILES}-tile road from the home stockpile`);
}

export async function run({ engine, native, timeMedian }) {
  const sim = engine.newGame({ seed: 12345 });
  try {
    const zone = engine.colonyZones(sim)[0];
    const stand = zone?.tiles.find(([x, y]) => engine.isWalkable(sim, x, y - 2)) ?? [544, 546];
    const home = [stand[0], stand[1] - 2];
    const { end, routeTiles } = roadEnds(engine, sim, home);
    const first = engine.planRoad(sim, home[0], home[1], end[0], end[1], WIDTH, 'timber');
    if (first.status !== 'ok') throw new Error(`the benchmark road is ${first.status}`);
    let flip = 0;
    const ms = timeMedian(() => {
      flip ^= 1;
      engine.planRoad(sim, home[0], home[1], end[0] + flip, end[1], WIDTH, 'timber');
    }, { runs: 7, minMs: 100 });
    const step = record(native, 'build/step_1000_walls');
    if (step.blueprints !== 1000) throw new Error(`the building colony holds ${step.blueprints} wall blueprints, not 1000`);
    return {
      'build.road_ms_wasm': ms,
      'build.road_route_tiles': routeTiles,
      'build.road_paved_tiles': first.tiles.length / 2,
      'sim.step_us_build': step.median_step_us,
      'sim.step_us_build_mean': step.mean_step_us,
      'sim.step_us_build_max': step.max_step_us,
    };
  } finally {
    sim.delete();
  }
}
