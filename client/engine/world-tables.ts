// The engine's world tables as page constants: the names behind the small integers of the world's views
// and content codes, in the engine's index order ("" where index 0 means none). Renderers and the mesh
// worker read these without a running engine (the worker never loads the engine module); the world
// facade's test holds them equal to the engine's own worldTables(), so this is the one copy on the page.

export const WORLD_TABLES = {
  materials: ['water', 'sand', 'fertile_grass', 'plain_grass', 'rock', 'dirt', 'ore'],
  floorMaterials: ['', 'timber', 'gravel', 'flagstone'],
  structures: ['', 'wall', 'door', 'floor', 'palisade', 'gate'],
  contentKinds: ['', 'tree', 'berry_bush', 'log', 'grass', 'mushroom', 'flower', 'boulder'],
  treeSpecies: ['maple', 'pine', 'poplar'],
  treeSizes: ['sapling', 'medium', 'large'],
  directions: ['north', 'east', 'south', 'west'],
  flowerStages: ['dormant', 'bud', 'bloom', 'wilt'],
  flowerVarieties: ['', 'poppy', 'cornflower', 'daisy', 'buttercup', 'lupine'],
  mushroomStages: ['dormant', 'emerging', 'mature', 'decay', 'spent'],
  mushroomVarieties: ['', 'red_cap', 'brown_button', 'chanterelle', 'speckled'],
  orientations: ['ns', 'ew'],
  swings: ['positive', 'negative'],
  doorRowFields: ['firstX', 'firstY', 'lastX', 'lastY', 'orientation', 'swing'],
  gateRowFields: ['id', 'firstX', 'firstY', 'lastX', 'lastY', 'orientation', 'swing'],
} as const;

export type WorldTableName = keyof typeof WORLD_TABLES;
