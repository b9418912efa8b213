// The key bindings shown by the controls help, for play and for placing a blueprint, with their
// categories. Data only; the help draws it with textContent.

export type BindingCategory = 'time' | 'camera' | 'tools' | 'menus' | 'view' | 'place' | 'dev';

export const CATEGORIES: ReadonlyArray<{ id: BindingCategory; name: string; colour: string }> = [
  { id: 'time', name: 'Time', colour: '#fce96a' },
  { id: 'camera', name: 'Camera', colour: '#4aa3ff' },
  { id: 'tools', name: 'Tools', colour: '#7cb342' },
  { id: 'menus', name: 'Menus', colour: '#ff9e2c' },
  { id: 'view', name: 'View', colour: '#6fc7cf' },
  { id: 'place', name: 'Placement', colour: '#ff6a18' },
  { id: 'dev', name: 'Dev', colour: '#8a8272' },
];

export interface Binding {
  /** The key's label on the drawn keyboard. */
  key: string;
  category: BindingCategory;
  /** The action's short name; null for developer keys. */
  action: string | null;
  description: string;
}

export const PLAY_BINDINGS: readonly Binding[] = [
  { key: 'Esc', category: 'menus', action: 'Close', description: 'Closes any open menu or panel; cancels the active tool.' },
  { key: 'F1', category: 'menus', action: 'Controls', description: 'This screen. Press again to close it.' },
  { key: 'F2', category: 'view', action: 'Photo', description: 'Copies a clean, HUD-free screenshot of the view to your clipboard.' },
  { key: 'F3', category: 'dev', action: null, description: 'Developer: FPS / performance panel.' },
  { key: '`', category: 'dev', action: null, description: 'Developer console.' },
  { key: '-', category: 'time', action: 'Slower', description: 'Slows game speed.' },
  { key: '=', category: 'time', action: 'Faster', description: 'Raises game speed.' },
  { key: '\\', category: 'view', action: 'Hide HUD', description: 'Hides the entire interface for a clean view of the world. Press again to bring it back.' },
  { key: 'Tab', category: 'menus', action: 'Work', description: 'The work panel — every colonist and queued task. Drag rows to reprioritize.' },
  { key: 'Q', category: 'camera', action: 'Orbit ⟲', description: 'Rotates the camera counter-clockwise. Keeps following a tracked colonist.' },
  { key: 'W', category: 'camera', action: 'Pan', description: 'Pans the view up-screen.' },
  { key: 'E', category: 'camera', action: 'Orbit ⟳', description: 'Rotates the camera clockwise.' },
  { key: 'R', category: 'view', action: 'Roofs', description: 'Hides/shows all roofs to see inside buildings. Shift+R glides the camera back to the default view. While placing a door, bed, gate, or weapon rack: rotates it.' },
  { key: 'T', category: 'view', action: 'Warmth', description: 'Toggles the warmth overlay — shades every tile your fires keep warm (insulated room warmth vs open fire-ring warmth), so you can spot the cold gaps before winter. A planning view: it shows the winter warm-footprint in any season.' },
  { key: 'I', category: 'tools', action: 'Fish', description: 'Selects the Fishing tool — drag along a shore to mark fishing spots.' },
  { key: 'P', category: 'time', action: 'Pause', description: 'Pauses / resumes. Space does the same.' },
  { key: 'A', category: 'camera', action: 'Pan', description: 'Pans the view left.' },
  { key: 'S', category: 'camera', action: 'Pan', description: 'Pans the view down-screen.' },
  { key: 'D', category: 'camera', action: 'Pan', description: 'Pans the view right.' },
  { key: 'F', category: 'tools', action: 'Forage', description: 'Selects the Forage tool — mark berry bushes and mushrooms for gathering. While placing a door or gate: flips its swing.' },
  { key: 'H', category: 'camera', action: 'Home', description: 'Recenters the camera on your colony without changing zoom or angle.' },
  { key: 'L', category: 'view', action: 'Light', description: 'Toggles the light overlay — shades every tile a burning campfire or wall torch lights at night, with walls casting real shadows. A planning view: it shows the night light-footprint at any time of day, so you can lay out your torch ring before dark.' },
  { key: 'Shift', category: 'camera', action: '+R View', description: 'Hold with R to glide the camera back to the default zoom and angle.' },
  { key: 'X', category: 'tools', action: 'Chop', description: 'Selects the Chop tool — mark trees to fell.' },
  { key: 'C', category: 'menus', action: 'Craft', description: 'Opens crafting orders — turn wood into timber, stone into blocks.' },
  { key: 'B', category: 'menus', action: 'Build', description: 'Opens the Build menu — walls, doors, farms, beds, stations, and more.' },
  { key: 'M', category: 'tools', action: 'Mine', description: 'Selects the Mine tool — mark ground to dig for stone and ore.' },
  { key: 'Space', category: 'time', action: 'Pause', description: 'Pauses / resumes the game.' },
];

const PLACE_REPLACEMENTS: readonly Binding[] = [
  { key: 'Esc', category: 'place', action: 'Cancel', description: 'Cancels the placement and returns to the Build menu. In route mode, first clears a pending start point so you can pick another.' },
  { key: 'R', category: 'place', action: 'Rotate·Route', description: 'Rotates the blueprint — doors, beds, gates, and weapon racks turn a quarter at a time. With a floor, gravel, or flagstone tool: toggles route mode — click two points and the road plans itself along the walkable path between them (4 tiles wide by default; the mouse wheel adjusts it, Esc clears a pending start).' },
  { key: 'F', category: 'place', action: 'Flip', description: 'Flips which way a door or gate swings.' },
  { key: 'G', category: 'place', action: 'Trails', description: 'With a floor, gravel, or flagstone tool: toggles the worn-trails overlay — tints the ground your colonists have trodden bare, shaded by how beaten it is, so you can see where the colony already walks. It shows automatically when you pick up a paving tool; a Pave-the-worn-route button then lays your paving along the whole trail in one click.' },
  { key: 'Shift', category: 'place', action: 'Paint', description: 'With a floor, gravel, or flagstone tool: hold and drag to paint the path freehand under the cursor instead of filling a rectangle. Scroll the mouse wheel to set the path width (1–6 tiles). Shift+R still glides the camera home.' },
];

const NOT_WHILE_PLACING = new Set(['Tab', 'C', 'B', 'I', 'X', 'M']);

/** The play bindings without the menu and tool keys, with the placement's own keys in their stead. */
export const PLACE_BINDINGS: readonly Binding[] = [
  ...PLAY_BINDINGS.filter((binding) => !NOT_WHILE_PLACING.has(binding.key)).map(
    (binding) => PLACE_REPLACEMENTS.find((other) => other.key === binding.key) ?? binding,
  ),
  ...PLACE_REPLACEMENTS.filter((other) => !PLAY_BINDINGS.some((binding) => binding.key === other.key)),
];

export const PLACE_NOTE =
  'While placing, the camera, time, and view keys stay live. With a paving tool (floor, gravel, flagstone) the mouse wheel sets the path width instead of zooming, R toggles route mode — click two points to pave the road between them — and G toggles the worn-trails overlay.';

/** The drawn keyboard: rows of [label, width in key units]; a label of "" is a gap. */
export const KEYBOARD_ROWS: ReadonlyArray<ReadonlyArray<readonly [string, number]>> = [
  [['Esc', 1], ['', 0.5], ['F1', 1], ['F2', 1], ['F3', 1], ['F4', 1], ['', 0.5], ['F5', 1], ['F6', 1], ['F7', 1], ['F8', 1], ['', 0.5], ['F9', 1], ['F10', 1], ['F11', 1], ['F12', 1]],
  [['`', 1], ['1', 1], ['2', 1], ['3', 1], ['4', 1], ['5', 1], ['6', 1], ['7', 1], ['8', 1], ['9', 1], ['0', 1], ['-', 1], ['=', 1], ['Delete', 2]],
  [['Tab', 1.5], ['Q', 1], ['W', 1], ['E', 1], ['R', 1], ['T', 1], ['Y', 1], ['U', 1], ['I', 1], ['O', 1], ['P', 1], ['[', 1], [']', 1], ['\\', 1.5]],
  [['Caps', 1.75], ['A', 1], ['S', 1], ['D', 1], ['F', 1], ['G', 1], ['H', 1], ['J', 1], ['K', 1], ['L', 1], [';', 1], ["'", 1], ['Return', 2.25]],
  [['Shift', 2.25], ['Z', 1], ['X', 1], ['C', 1], ['V', 1], ['B', 1], ['N', 1], ['M', 1], [',', 1], ['.', 1], ['/', 1], ['Shift', 2.75]],
  [['Ctrl', 1.5], ['Opt', 1.5], ['Cmd', 1.5], ['Space', 6], ['Cmd', 1.5], ['Opt', 1.5], ['Ctrl', 1.5]],
];

export const MOUSE_ROWS: ReadonlyArray<readonly [string, string]> = [
  ['Left drag', 'Pan · paint with a tool'],
  ['Middle drag', 'Orbit the camera'],
  ['Wheel', 'Zoom'],
  ['Double-click', 'Inspect a colonist or building'],
];
