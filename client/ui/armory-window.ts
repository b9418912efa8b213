// The armory window of a weapon rack (title "🗡️ Weapon Rack"): the slots bar, the status line of weapons
// needing repair and at the forge, and one row per racked weapon in slot order with its flag and condition.
// It refreshes while open and closes when its rack is gone.

import type { ItemRecord, RackRecord } from '../engine/equipment';
import { conditionView, itemName, rackStatus } from './equipment-words';
import { rackColour, rackWeaponStatus, RACK_SLOTS, slotsLine, STATUS_FLAGS } from './storage-words';
import { createBarRow, createBuildingWindow, el, type BuildingWindow } from './window-dialog';

export interface ArmoryWindowOptions {
  container: HTMLElement;
  getRack(id: number): RackRecord | null;
  getWeapon(id: number): ItemRecord | null;
  /** A repair order holds this weapon. */
  isUnderRepair(weaponId: number): boolean;
}

export type ArmoryWindow = BuildingWindow;

export function createArmoryWindow(options: ArmoryWindowOptions): ArmoryWindow {
  return createBuildingWindow(options.container, 'bwin--armory', ({ frame }) => {
    let listKey = '';
    frame.setTitle('🗡️ Weapon Rack');
    const bar = createBarRow('Slots', 'bwin-slots-text');
    const status = el('div', 'bwin-rack-status');
    const list = el('div', 'bwin-list');
    frame.body.append(bar.row, status, el('h3', 'bwin-heading', 'Racked weapons'), list);

    const render = (id: number): boolean => {
      const rack = options.getRack(id);
      if (rack === null) return false;
      const weapons = rack.slots.flatMap((slot) => {
        const weapon = slot === null ? null : options.getWeapon(slot);
        return weapon ? [weapon] : [];
      });
      const used = rack.slots.filter((slot) => slot !== null).length;
      bar.show(slotsLine(used), Math.min(used, RACK_SLOTS) / RACK_SLOTS, rackColour(used));
      const rows = weapons.map((weapon) => {
        const condition = conditionView(weapon);
        return { weapon, condition, status: rackWeaponStatus(condition, options.isUnderRepair(weapon.id)) };
      });
      const line = rackStatus(rows.filter((r) => r.status === 'needs-repair').length, rows.filter((r) => r.status === 'at-the-forge').length);
      if (status.textContent !== line) status.textContent = line;
      status.hidden = line === '';
      status.style.color = rows.some((r) => r.status === 'needs-repair') ? '#f5c14b' : '#c9c1b3';
      const key = JSON.stringify(rows.map((r) => [r.weapon.id, r.weapon.type, r.weapon.quality, r.condition.text, r.status]));
      if (key === listKey) return true;
      listKey = key;
      list.replaceChildren();
      if (rows.length === 0) list.append(el('div', 'bwin-muted', 'Empty — no weapons racked.'));
      for (const row of rows) {
        const item = el('div', 'bwin-weapon');
        item.dataset.weaponId = String(row.weapon.id);
        const top = el('div', 'bwin-row');
        top.append(el('span', 'bwin-grow bwin-weapon-name', itemName(row.weapon.type, row.weapon.quality)));
        const flag = STATUS_FLAGS[row.status];
        if (flag) {
          const mark = el('span', 'bwin-flag', flag.text);
          mark.style.color = flag.colour;
          top.append(mark);
        }
        if (row.status === 'at-the-forge') item.style.opacity = '0.5';
        const conditionRow = el('div', 'bwin-row');
        const barTrack = el('div', 'bwin-track');
        const barFill = el('div', 'bwin-fill');
        barFill.style.width = `${(row.condition.fraction * 100).toFixed(1)}%`;
        barFill.style.background = row.condition.colour;
        barTrack.append(barFill);
        const conditionText = el('span', 'bwin-condition', row.condition.text);
        conditionText.style.color = row.condition.colour;
        conditionRow.append(el('span', 'bwin-muted', 'Condition'), barTrack, conditionText);
        item.append(top, conditionRow);
        list.append(item);
      }
      return true;
    };
    return { render, reset: () => { listKey = ''; } };
  });
}
