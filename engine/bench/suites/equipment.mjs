// The equipment errands with 30 colonists and 200 tools and weapons (kelmarn-bench's equipment/generators_30col):
// native microseconds for one step's level-2 equipping plus every level's weapon and tool hauling and
// maintenance, with two colonists come free that step and the rest busy, as in a running game. Goal: ≤ 60 µs.
// sim.equip_us_30col_all_free is the same step with all thirty free at once (an upper bound, no goal).

const toUs = { ns: 1e-3, us: 1, ms: 1e3, s: 1e6 };

export async function run({ native }) {
  const record = native.get('equipment/generators_30col');
  if (!record) throw new Error('native benchmark equipment/generators_30col missing');
  if (record.colonists !== 30 || record.items !== 200) throw new Error(`unexpected workload: ${JSON.stringify(record)}`);
  const allFree = native.get('equipment/generators_30col_all_free');
  const us = (r) => (r ? r.real_time * (toUs[r.time_unit] ?? Number.NaN) : Number.NaN);
  return { 'sim.equip_us_30col': us(record), 'sim.equip_us_30col_all_free': us(allFree) };
}
