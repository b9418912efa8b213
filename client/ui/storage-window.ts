// The storage window of a zone (title "Stockpile"): the storage bar, the goods held with a count and "🗑"
// each (`trashGoods`; the engine takes spoiling food first, then the oldest) and how much of each food is
// spoiling, and the "Accept deposits" chips (`setZoneFilter`, which applies the zone filter's rules). It
// refreshes while open and closes when its zone is gone. Neither control asks for a save.

import type { ZoneRecord } from '../engine/types';
import {
  chipLabel, contentRows, FILTER_CHIP, FILTER_GROUPS, fillColour, SPOILING_COLOUR, storageLine, trashCount,
} from './storage-words';
import { button, createBarRow, createBuildingWindow, el, type BuildingWindow } from './window-dialog';

export interface StorageWindowOptions {
  container: HTMLElement;
  getZone(id: number): ZoneRecord | null;
  onTrash(zoneId: number, type: string, count: number): void;
  onSetFilter(zoneId: number, key: string, allowed: boolean): void;
}

export type StorageWindow = BuildingWindow;

export function createStorageWindow(options: StorageWindowOptions): StorageWindow {
  return createBuildingWindow(options.container, 'bwin--storage', ({ frame, openId, refresh }) => {
    let contentKey = '';
    frame.setTitle('Stockpile');
    const bar = createBarRow('Storage', 'bwin-storage-text');
    const contents = el('div', 'bwin-list');
    const filters = el('div', 'bwin-filters');
    frame.body.append(bar.row, el('h3', 'bwin-heading', 'Contents'), contents, el('h3', 'bwin-heading', 'Accept deposits'), filters);

    const chips = new Map<string, { chip: HTMLButtonElement; label: string }>();
    for (const group of FILTER_GROUPS) {
      filters.append(el('div', 'bwin-group', group.title));
      const row = el('div', 'bwin-chips');
      for (const [key, label] of group.chips) {
        const chip = button('bwin-chip', label);
        chip.dataset.key = key;
        chip.addEventListener('click', () => {
          const id = openId();
          if (id === null) return;
          const zone = options.getZone(id);
          if (zone) options.onSetFilter(id, key, !(zone.filter[key] ?? false));
          refresh();
        });
        chips.set(key, { chip, label });
        row.append(chip);
      }
      filters.append(row);
    }

    const buildContents = (zone: ZoneRecord): void => {
      const active = document.activeElement as HTMLElement | null;
      const focusedGood = active?.closest<HTMLElement>('.bwin-good')?.dataset.good;
      const focusedField = active instanceof HTMLInputElement;
      contents.replaceChildren();
      const rows = contentRows(zone.goods, zone.spoiling);
      if (rows.length === 0) contents.append(el('div', 'bwin-muted', 'Empty'));
      for (const row of rows) {
        const line = el('div', 'bwin-row bwin-good');
        line.dataset.good = row.key;
        const count = el('input', 'bwin-count');
        count.type = 'number';
        count.min = '0';
        count.max = String(row.amount);
        count.value = '0';
        count.setAttribute('aria-label', `How many ${row.label} to trash`);
        const trash = button('bwin-small', '🗑', 'Trash this many (Enter)');
        const send = (): void => {
          const n = trashCount(count.value, row.amount);
          const id = openId();
          if (id !== null && n > 0) options.onTrash(id, row.key, n);
          refresh();
        };
        trash.addEventListener('click', send);
        count.addEventListener('keydown', (event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            send();
          }
        });
        const name = el('span', 'bwin-grow', row.text);
        if (row.spoiling) {
          const spoiling = el('span', 'bwin-spoiling', ` ${row.spoiling}`);
          spoiling.style.color = SPOILING_COLOUR;
          name.append(spoiling);
        }
        line.append(name, count, trash);
        contents.append(line);
      }
      if (focusedGood) {
        const again = contents.querySelector<HTMLElement>(`.bwin-good[data-good="${focusedGood}"] ${focusedField ? 'input' : 'button'}`);
        (again ?? frame.dialog).focus();
      }
    };

    const render = (id: number): boolean => {
      const zone = options.getZone(id);
      if (zone === null) return false;
      // A zone without capacity reads full.
      const fraction = zone.capacity > 0 ? zone.stored / zone.capacity : 1;
      bar.show(storageLine(zone.stored, zone.capacity), fraction, fillColour(zone.stored, zone.capacity));
      const key = JSON.stringify([zone.goods, zone.spoiling]);
      if (key !== contentKey) {
        contentKey = key;
        buildContents(zone);
      }
      for (const [chipKey, { chip, label }] of chips) {
        const accepted = zone.filter[chipKey] ?? false;
        const shown = chipLabel(label, accepted);
        if (chip.textContent !== shown) chip.textContent = shown;
        chip.setAttribute('aria-pressed', String(accepted));
        chip.style.background = accepted ? FILTER_CHIP.accepted : FILTER_CHIP.refused;
        chip.style.opacity = accepted ? '' : '0.55';
      }
      return true;
    };
    return { render, reset: () => { contentKey = ''; } };
  });
}
