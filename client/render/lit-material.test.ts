import { MeshLambertMaterial, MeshStandardMaterial } from 'three';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { litMaterialName, makeLitMaterial, makeStandardMaterial, setLitMaterial } from './lit-material';

afterEach(() => {
  setLitMaterial('lambert');
  vi.restoreAllMocks();
});

describe('the lit material model', () => {
  it('starts as lambert when no flag says otherwise', () => {
    expect(litMaterialName()).toBe('lambert');
  });

  it.each([
    ['lambert', 'lambert'],
    ['standard', 'standard'],
    ['Lambert', 'standard'],
    ['phong', 'standard'],
    [undefined, 'standard'],
  ])('asking for %j selects %s', (name, expected) => {
    expect(setLitMaterial(name)).toBe(expected);
    expect(litMaterialName()).toBe(expected);
  });

  it('lambert drops roughness and metalness without a warning; standard keeps them', () => {
    const warn = vi.spyOn(console, 'warn');
    setLitMaterial('lambert');
    const lambert = makeLitMaterial({ color: 0x336699, roughness: 0.3, metalness: 0.8, flatShading: true });
    expect(lambert).toBeInstanceOf(MeshLambertMaterial);
    expect(lambert.color.getHex()).toBe(0x336699);
    expect(lambert.flatShading).toBe(true);
    expect(warn).not.toHaveBeenCalled();

    setLitMaterial('standard');
    const standard = makeLitMaterial({ color: 0x336699, roughness: 0.3, metalness: 0.8 }) as MeshStandardMaterial;
    expect(standard).toBeInstanceOf(MeshStandardMaterial);
    expect([standard.roughness, standard.metalness]).toEqual([0.3, 0.8]);
  });

  it('polished surfaces stay standard under the lambert model', () => {
    setLitMaterial('lambert');
    const steel = makeStandardMaterial({ roughness: 0.2, metalness: 1 });
    expect(steel).toBeInstanceOf(MeshStandardMaterial);
    expect([steel.roughness, steel.metalness]).toEqual([0.2, 1]);
  });
});
