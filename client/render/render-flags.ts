// The render flags kept in local storage under "kelmarn.renderFlags". Only flags
// that differ from their defaults are written; anything unreadable counts as
// the defaults, and storage failures never reach the game.

export const RENDER_FLAGS_KEY = 'kelmarn.renderFlags';

export interface RenderFlags {
  antialias: boolean;
  preserveDrawingBuffer: boolean;
  lambert: boolean;
}

export type RenderFlagName = keyof RenderFlags;

export const DEFAULT_RENDER_FLAGS: Readonly<RenderFlags> = Object.freeze({
  antialias: true,
  preserveDrawingBuffer: true,
  lambert: true,
});

const FLAG_NAMES: readonly RenderFlagName[] = ['antialias', 'preserveDrawingBuffer', 'lambert'];

export type FlagStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export function isRenderFlagName(name: unknown): name is RenderFlagName {
  return typeof name === 'string' && (FLAG_NAMES as readonly string[]).includes(name);
}

/** The page's local storage, or null where it cannot be reached (privacy modes, node). */
export function pageStorage(): FlagStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    return null;
  }
}

/** The defaults overlaid with every stored flag that is a boolean. */
export function readRenderFlags(storage: FlagStorage | null = pageStorage()): RenderFlags {
  const flags: RenderFlags = { ...DEFAULT_RENDER_FLAGS };
  if (storage === null) return flags;
  let parsed: unknown;
  try {
    const text = storage.getItem(RENDER_FLAGS_KEY);
    if (text === null) return flags;
    parsed = JSON.parse(text);
  } catch {
    return flags;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) return flags;
  const stored = parsed as Record<string, unknown>;
  for (const name of FLAG_NAMES) {
    if (!Object.prototype.hasOwnProperty.call(stored, name)) continue;
    const value = stored[name];
    if (typeof value === 'boolean') flags[name] = value;
  }
  return flags;
}

/**
 * Stores one flag. An unknown name is refused (nothing is returned); otherwise
 * the full resulting set is returned, whether or not the storage took the write.
 */
export function writeRenderFlag(
  name: string,
  value: unknown,
  storage: FlagStorage | null = pageStorage(),
): RenderFlags | undefined {
  if (!isRenderFlagName(name)) return undefined;
  const flags = readRenderFlags(storage);
  flags[name] = Boolean(value);
  if (storage === null) return flags;
  const differing: Partial<RenderFlags> = {};
  let any = false;
  for (const flag of FLAG_NAMES) {
    if (flags[flag] !== DEFAULT_RENDER_FLAGS[flag]) {
      differing[flag] = flags[flag];
      any = true;
    }
  }
  try {
    if (any) storage.setItem(RENDER_FLAGS_KEY, JSON.stringify(differing));
    else storage.removeItem(RENDER_FLAGS_KEY);
  } catch {
    // A full or blocked storage keeps the previous flags; the running game is unaffected.
  }
  return flags;
}
