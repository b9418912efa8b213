// The armory window of a weapon rack (title "🗡️ Weapon Rack"): the slots bar, the status line of weapons
// needing repair and at the forge, and one row per racked weapon in slot order with its flag and condition.
// It refreshes while open and closes when its rack is gone.

import type { ItemRecord, RackRecord } from '../engine/equipment';
import { conditionView, itemName, rackStatus } from './equipment-words';
import { rackColour, rackWeaponStatus, RACK_SLOTS, slotsLine, STATUS_FLAGS } from './storage-words';
import { createWindowFrame, el } from './window-dialog';

export interface ArmoryWindowOptions {
  container: HTMLElement;
  getRack(id: number): RackRecord | null;
  getWeapon(id: number): ItemRecord | null;
  /** A repair order holds this weapon. */
  isUnderRepair(weaponId: number): boolean;
}

export interface ArmoryWindow {
  open(id: number): void;
  close(): void;
  readonly openId: number | null;
  update(): void;
  dispose(): void;
}

export function createArmoryWindow(options: ArmoryWindowOptions): ArmoryWindow {
  let openId: number | null = null;
  let listKey = '';
  const frame = createWindowFrame(options.container, 'bwin--armory', () => {
    openId = null;
  });
  frame.setTitle('🗡️ Weapon Rack');
  const barRow = el('div', 'bwin-row');
  const barText = el('span', 'bwin-slots-text');
  const track = el('div', 'bwin-track');
  const fill = el('div', 'bwin-fill');
  track.append(fill);
  barRow.append(el('span', '', 'Slots'), track, barText);
  const status = el('div', 'bwin-rack-status');
  const list = el('div', 'bwin-list');
  frame.body.append(barRow, status, el('h3', 'bwin-heading', 'Racked weapons'), list);

  function update(): void {
    if (openId === null) return;
    const rack = options.getRack(openId);
    if (rack === null) {
      close();
      return;
    }
    const weapons = rack.slots.flatMap((id) => {
      const weapon = id === null ? null : options.getWeapon(id);
      return weapon ? [weapon] : [];
    });
    const used = rack.slots.filter((id) => id !== null).length;
    const text = slotsLine(used);
    if (barText.textContent !== text) barText.textContent = text;
    fill.style.width = `${((Math.min(used, RACK_SLOTS) / RACK_SLOTS) * 100).toFixed(1)}%`;
    fill.style.background = rackColour(used);
    const rows = weapons.map((weapon) => {
      const condition = conditionView(weapon);
      return { weapon, condition, status: rackWeaponStatus(condition, options.isUnderRepair(weapon.id)) };
    });
    const line = rackStatus(rows.filter((r) => r.status === 'needs-repair').length, rows.filter((r) => r.status === 'at-the-forge').length);
    if (status.textContent !== line) status.textContent = line;
    status.hidden = line === '';
    status.style.color = rows.some((r) => r.status === 'needs-repair') ? '#f5c14b' : '#c9c1b3';
    const key = JSON.stringify(rows.map((r) => [r.weapon.id, r.weapon.type, r.weapon.quality, r.condition.text, r.status]));
    if (key === listKey) return;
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
      const bar = el('div', 'bwin-row');
      const barTrack = el('div', 'bwin-track');
      const barFill = el('div', 'bwin-fill');
      barFill.style.width = `${(row.condition.fraction * 100).toFixed(1)}%`;
      barFill.style.background = row.condition.colour;
      barTrack.append(barFill);
      const conditionText = el('span', 'bwin-condition', row.condition.text);
      conditionText.style.color = row.condition.colour;
      bar.append(el('span', 'bwin-muted', 'Condition'), barTrack, conditionText);
      item.append(top, bar);
      list.append(item);
    }
  }

  function close(): void {
    frame.hide();
    openId = null;
  }

  return {
    open(id) {
      openId = id;
      listKey = '';
      update();
      if (openId !== null) frame.show();
    },
    close,
    get openId() { return openId; },
    update,
    dispose() {
      close();
      frame.dispose();
    },
  };
}
