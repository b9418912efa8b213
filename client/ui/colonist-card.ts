// The colonist management card: a centred dialog over a dimmed backdrop for one colonist — its name
// (click to rename), needs, attributes and load, the duty, stance, shift and loadout options with the
// active one's tip, and its skills with the work priorities. Every frame it re-reads the colonist (one
// record on demand) and closes when the colonist is gone. Every control is one engine setting through
// the settings controls, which ask for a save after each change that applied.
//
// Keys inside the card: ← and → cycle the colonists with wrap-around (not while renaming: there they
// move the caret), Escape closes (or cancels a rename), Tab cycles the card's controls. The focus moves
// into the card when it opens and goes back where it was when it closes.

import type { ColonistSettingsControls, WorkType } from '../engine/colony';
import type { ColonistRecord, ColonistSettingsRecord, ItemRecord, WorkPriority } from '../engine/types';
import {
  attributeView, COMBAT_SKILLS, cycleId, DUTY_OPTIONS, HAULING_ROW, LOADOUT_OPTIONS, NAME_LIMIT, needRows,
  NIGHT_SHIFT_OPTIONS, positionText, PRIORITY_OPTIONS, skillProgress, sleepCaption, STANCE_OPTIONS, tipLine,
  WORK_SKILLS, type SettingOption,
} from './colonist-card-words';
import { GOOD_LABELS, TIER_COLOURS, TIER_NAMES, shownName } from './colonist-words';
import { canEquipTorch, conditionView, DROP_TIP, itemName, torchCaption } from './equipment-words';

export interface ColonistView {
  record: ColonistRecord;
  settings: ColonistSettingsRecord;
  needs: { health: number; hunger: number; cold: number; tiredness: number };
  bed: number | null;
  /** The activity text ("Chopping · Novice"). */
  activity: string;
  /** The weapon and tool held, the carried torch's fuel (null without one) and the stored torch materials. */
  equipment: {
    weapon: ItemRecord | null;
    tool: ItemRecord | null;
    torchFuel: number | null;
    stored: { wood: number; timber: number };
  };
}

export interface ColonistCardOptions {
  container: HTMLElement;
  getColonist(id: number): ColonistView | null;
  getColonistIds(): readonly number[];
  settings: ColonistSettingsControls;
  onPanToColonist(id: number): void;
  /** The camera follows the colonist (the card closes). */
  onFocusColonist(id: number): void;
  /** One engine command each; false when it did not apply. */
  onDropTool(toolId: number): boolean;
  onEquipTorch(colonistId: number): boolean;
  onUnequipTorch(colonistId: number): boolean;
}

export interface ColonistCard {
  open(id: number): void;
  close(): void;
  readonly openId: number | null;
  update(): void;
  dispose(): void;
}

const el = <K extends keyof HTMLElementTagNameMap>(tag: K, className?: string, text?: string): HTMLElementTagNameMap[K] => {
  const node = document.createElement(tag);
  if (className) node.className = className;
  if (text !== undefined) node.textContent = text;
  return node;
};

const FOCUSABLE = 'button:not([disabled]), input, [tabindex]:not([tabindex="-1"])';

export function createColonistCard(options: ColonistCardOptions): ColonistCard {
  const backdrop = el('div', 'ccard-backdrop');
  backdrop.hidden = true;
  const dialog = el('div', 'ccard');
  dialog.setAttribute('role', 'dialog');
  dialog.setAttribute('aria-modal', 'true');
  dialog.tabIndex = -1;
  backdrop.append(dialog);
  const tooltip = el('div', 'ccard-tooltip');
  tooltip.hidden = true;
  const tipBold = el('strong');
  const tipText = el('span');
  tooltip.append(tipBold, ' ', tipText);
  options.container.append(backdrop, tooltip);

  let openId: number | null = null;
  let returnFocus: HTMLElement | null = null;
  let renaming = false;
  const refreshers: Array<(view: ColonistView) => void> = [];

  // Tooltips, on hover and on focus alike.
  // A control that has its own title shows the floating tip on focus only (the title covers hovering).
  const withTip = (target: HTMLElement, tip: string, text: string, focusOnly = false): void => {
    const show = (): void => {
      tipBold.textContent = tip;
      tipText.textContent = text;
      tooltip.hidden = false;
      const box = target.getBoundingClientRect();
      const height = tooltip.offsetHeight;
      const above = box.top - height - 6;
      tooltip.style.top = `${Math.round(above >= 4 ? above : box.bottom + 6)}px`;
      tooltip.style.left = `${Math.round(Math.max(4, box.left + box.width / 2 - tooltip.offsetWidth / 2))}px`;
    };
    const hide = (): void => {
      tooltip.hidden = true;
    };
    if (!focusOnly) {
      target.addEventListener('pointerenter', show);
      target.addEventListener('pointerleave', hide);
    }
    target.addEventListener('focus', show);
    target.addEventListener('blur', hide);
  };

  // ---- header ----
  const header = el('div', 'ccard-header');
  const nameBox = el('div', 'ccard-namebox');
  const nameButton = el('button', 'ccard-name');
  nameButton.type = 'button';
  nameButton.id = 'ccard-title';
  nameButton.title = 'Click to rename';
  dialog.setAttribute('aria-labelledby', nameButton.id);
  const nameInput = el('input', 'ccard-name-input');
  nameInput.type = 'text';
  nameInput.maxLength = NAME_LIMIT;
  nameInput.hidden = true;
  nameInput.setAttribute('aria-label', 'Name');
  const idLine = el('div', 'ccard-id');
  const activityLine = el('div', 'ccard-activity');
  const activityDot = el('span', 'ccard-dot');
  const activityText = el('span');
  activityLine.append(activityDot, activityText);
  nameBox.append(nameButton, nameInput, idLine, activityLine);
  const nav = el('div', 'ccard-nav');
  const prev = el('button', 'ccard-navbutton', '‹');
  prev.type = 'button';
  prev.title = 'Previous colonist (←)';
  withTip(prev, prev.title, '', true);
  const position = el('span', 'ccard-position');
  const next = el('button', 'ccard-navbutton', '›');
  next.type = 'button';
  next.title = 'Next colonist (→)';
  withTip(next, next.title, '', true);
  const closeX = el('button', 'ccard-navbutton', '✕');
  closeX.type = 'button';
  closeX.title = 'Close (Esc)';
  withTip(closeX, closeX.title, '', true);
  nav.append(prev, position, next, closeX);
  header.append(nameBox, nav);

  const commitRename = (): void => {
    if (!renaming || openId === null) return;
    renaming = false;
    options.settings.rename(openId, nameInput.value.slice(0, NAME_LIMIT));
    nameInput.hidden = true;
    nameButton.hidden = false;
    nameButton.focus();
  };
  const cancelRename = (): void => {
    renaming = false;
    nameInput.hidden = true;
    nameButton.hidden = false;
    nameButton.focus();
  };
  nameButton.addEventListener('click', () => {
    if (openId === null) return;
    renaming = true;
    nameInput.value = options.settings.read(openId)?.name ?? '';
    nameButton.hidden = true;
    nameInput.hidden = false;
    nameInput.focus();
    nameInput.select();
  });
  nameInput.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      commitRename();
    } else if (event.key === 'Escape') {
      event.preventDefault();
      event.stopPropagation();
      cancelRename();
    }
  });
  nameInput.addEventListener('blur', () => commitRename());

  // ---- columns ----
  const columns = el('div', 'ccard-columns');
  const left = el('div', 'ccard-column');
  const middle = el('div', 'ccard-column');
  const right = el('div', 'ccard-column ccard-column--wide');
  columns.append(left, middle, right);

  // Needs, attributes, carrying.
  left.append(el('h3', 'ccard-heading', 'Needs'));
  const needEls = needRows({ health: 100, hunger: 0, cold: 0, tiredness: 0 }).map((row) => {
    const line = el('div', 'ccard-need');
    const top = el('div', 'ccard-need-top');
    const label = el('span', '', row.label);
    const value = el('span', 'ccard-need-value');
    top.append(label, value);
    const track = el('div', 'ccard-track');
    const fill = el('div', 'ccard-fill');
    track.append(fill);
    for (const tick of row.ticks) {
      const mark = el('div', 'ccard-tick');
      mark.style.left = `${tick * 100}%`;
      track.append(mark);
    }
    line.append(top, track);
    left.append(line);
    return { value, fill };
  });
  const sleepLine = el('div', 'ccard-caption');
  left.append(sleepLine, el('h3', 'ccard-heading', 'Attributes'));
  const attributeEls = (['💪 Strength', '🤸 Dexterity'] as const).map((label) => {
    const line = el('div', 'ccard-attr');
    const descriptor = el('span', 'ccard-attr-desc');
    const value = el('span', 'ccard-attr-value');
    line.append(el('span', '', label), descriptor, value);
    left.append(line);
    return { descriptor, value };
  });
  const carryHeading = el('h3', 'ccard-heading', 'Carrying');
  const carryNote = el('span', 'ccard-note');
  carryHeading.append(' ', carryNote);
  const carryList = el('div', 'ccard-carry');
  left.append(carryHeading, carryList);

  // Settings.
  const optionRow = <V>(
    title: string, list: ReadonlyArray<SettingOption<V>>, current: (s: ColonistSettingsRecord) => V, set: (id: number, v: V) => void,
  ): HTMLElement => {
    const section = el('div', 'ccard-setting');
    const heading = el('h3', 'ccard-heading', title);
    const row = el('div', 'ccard-options');
    row.setAttribute('role', 'group');
    row.setAttribute('aria-label', title);
    const tipBoldEl = el('strong');
    const tipTextEl = el('span');
    const tipEl = el('div', 'ccard-tip');
    tipEl.append(tipBoldEl, ' ', tipTextEl);
    const buttons = list.map((option) => {
      const button = el('button', 'ccard-option');
      button.type = 'button';
      button.append(el('span', 'ccard-option-glyph', option.glyph), el('span', 'ccard-option-caption', option.caption));
      withTip(button, option.tip, option.text);
      button.addEventListener('click', () => {
        if (openId !== null) set(openId, option.value);
        update();
      });
      row.append(button);
      return button;
    });
    refreshers.push((view) => {
      const active = current(view.settings);
      list.forEach((option, i) => {
        const pressed = option.value === active;
        buttons[i]!.setAttribute('aria-pressed', String(pressed));
        buttons[i]!.classList.toggle('ccard-option--pressed', pressed);
        if (pressed) {
          const line = tipLine(option);
          if (tipBoldEl.textContent !== line.bold) tipBoldEl.textContent = line.bold;
          if (tipTextEl.textContent !== line.text) tipTextEl.textContent = line.text;
        }
      });
    });
    section.append(heading, row, tipEl);
    return section;
  };
  const s = options.settings;
  const equipmentSection = optionRow('Equipment', LOADOUT_OPTIONS, (v) => v.loadout, (id, v) => s.setLoadout(id, v));
  middle.append(
    optionRow('Duty', DUTY_OPTIONS, (v) => v.duty, (id, v) => s.setDuty(id, v)),
    optionRow('Stance', STANCE_OPTIONS, (v) => v.stance, (id, v) => s.setStance(id, v)),
    optionRow('Shift', NIGHT_SHIFT_OPTIONS, (v) => v.nightShift, (id, v) => s.setNightShift(id, v)),
    equipmentSection,
  );

  // Equipment: the weapon held (above the loadout buttons), the tool with "Drop", the torch.
  const itemLine = (): { line: HTMLElement; label: HTMLElement; condition: HTMLElement; fill: HTMLElement; track: HTMLElement } => {
    const line = el('div', 'ccard-item');
    const top = el('div', 'ccard-need-top');
    const label = el('span', 'ccard-item-label');
    const condition = el('span', 'ccard-need-value');
    top.append(label, condition);
    const track = el('div', 'ccard-track');
    const fill = el('div', 'ccard-fill');
    track.append(fill);
    line.append(top, track);
    return { line, label, condition, fill, track };
  };
  const showItem = (parts: ReturnType<typeof itemLine>, item: ItemRecord): void => {
    const name = itemName(item.type, item.quality);
    if (parts.label.textContent !== name) parts.label.textContent = name;
    const c = conditionView(item);
    if (parts.condition.textContent !== c.text) parts.condition.textContent = c.text;
    parts.condition.style.color = c.colour;
    parts.fill.style.width = `${(c.fraction * 100).toFixed(1)}%`;
    parts.fill.style.background = c.colour;
  };
  const weaponParts = itemLine();
  weaponParts.line.dataset.equipment = 'weapon';
  equipmentSection.insertBefore(weaponParts.line, equipmentSection.children[1] ?? null);
  const toolParts = itemLine();
  toolParts.line.dataset.equipment = 'tool';
  const dropButton = el('button', 'ccard-button ccard-button--small', 'Drop');
  dropButton.type = 'button';
  withTip(dropButton, DROP_TIP.tip, DROP_TIP.text);
  toolParts.line.querySelector('.ccard-need-top')!.append(dropButton);
  let heldToolId: number | null = null;
  dropButton.addEventListener('click', () => {
    if (heldToolId !== null) options.onDropTool(heldToolId);
    update();
  });
  const torchLine = el('div', 'ccard-item');
  torchLine.dataset.equipment = 'torch';
  const torchTop = el('div', 'ccard-need-top');
  const torchLabel = el('span', 'ccard-item-label');
  const torchButton = el('button', 'ccard-button ccard-button--small');
  torchButton.type = 'button';
  torchTop.append(torchLabel, torchButton);
  const torchNote = el('div', 'ccard-caption');
  torchLine.append(torchTop, torchNote);
  let torchHeld = false;
  torchButton.addEventListener('click', () => {
    if (openId === null) return;
    if (torchHeld) options.onUnequipTorch(openId);
    else options.onEquipTorch(openId);
    update();
  });
  equipmentSection.append(toolParts.line, torchLine);
  refreshers.push((view) => {
    const { weapon, tool, torchFuel, stored } = view.equipment;
    if (weapon) {
      showItem(weaponParts, weapon);
      weaponParts.label.classList.remove('ccard-dim');
      weaponParts.track.hidden = false;
    } else {
      if (weaponParts.label.textContent !== '✊ Unarmed') weaponParts.label.textContent = '✊ Unarmed';
      weaponParts.label.classList.add('ccard-dim');
      weaponParts.condition.textContent = '';
      weaponParts.track.hidden = true;
    }
    heldToolId = tool ? tool.id : null;
    toolParts.line.hidden = tool === null;
    if (tool) showItem(toolParts, tool);
    torchHeld = torchFuel !== null;
    const label = torchHeld ? '🔦 Torch' : '🔦 No torch';
    if (torchLabel.textContent !== label) torchLabel.textContent = label;
    torchLabel.classList.toggle('ccard-dim', !torchHeld);
    const action = torchHeld ? 'Unequip' : 'Equip';
    if (torchButton.textContent !== action) torchButton.textContent = action;
    torchButton.disabled = !torchHeld && !canEquipTorch(stored);
    const caption = torchCaption(torchFuel);
    if (torchNote.textContent !== caption) torchNote.textContent = caption;
  });

  // Skills and work priorities.
  right.append(el('h3', 'ccard-heading', 'Work priorities'), el('div', 'ccard-legend', '1 goes first · 3 last · – never'));
  const columnHeader = el('div', 'ccard-prio-header', PRIORITY_OPTIONS.map((p) => p.label).join(' '));
  columnHeader.title = 'Work priority — 1 goes first, 3 last, – never';
  right.append(columnHeader);
  const priorityButtons = (workType: WorkType): HTMLElement => {
    const group = el('div', 'ccard-prios');
    group.setAttribute('role', 'group');
    const buttons = PRIORITY_OPTIONS.map((p) => {
      const button = el('button', 'ccard-prio', p.label);
      button.type = 'button';
      button.title = p.title;
      button.setAttribute('aria-label', `${workType}: ${p.title}`);
      withTip(button, p.title, '', true);
      button.addEventListener('click', () => {
        if (openId !== null) s.setWorkPriority(openId, workType, p.value);
        update();
      });
      group.append(button);
      return button;
    });
    refreshers.push((view) => {
      const value = (view.settings.workPriorities[workType] ?? 2) as WorkPriority;
      PRIORITY_OPTIONS.forEach((p, i) => {
        const pressed = p.value === value;
        buttons[i]!.setAttribute('aria-pressed', String(pressed));
        buttons[i]!.classList.toggle('ccard-prio--pressed', pressed);
        buttons[i]!.classList.toggle('ccard-prio--off', pressed && p.value === 0);
      });
    });
    return group;
  };
  const skillRow = (key: string, label: string, withPriorities: boolean): HTMLElement => {
    const row = el('div', 'ccard-skill');
    row.dataset.skill = key;
    const name = el('span', 'ccard-skill-name', label);
    const tier = el('span', 'ccard-skill-tier');
    const track = el('div', 'ccard-track ccard-track--skill');
    const fill = el('div', 'ccard-fill');
    track.append(fill);
    const progress = el('span', 'ccard-skill-progress');
    row.append(name, tier, track, progress);
    if (withPriorities) row.append(priorityButtons(key as WorkType));
    refreshers.push((view) => {
      const points = view.record.skills[key] ?? 0;
      const tierKey = view.record.tiers[key] ?? 'beginner';
      const p = skillProgress(points);
      if (tier.textContent !== (TIER_NAMES[tierKey] ?? tierKey)) tier.textContent = TIER_NAMES[tierKey] ?? tierKey;
      tier.style.color = TIER_COLOURS[tierKey] ?? '';
      if (progress.textContent !== p.text) progress.textContent = p.text;
      fill.style.width = `${(p.fill * 100).toFixed(1)}%`;
      fill.style.background = TIER_COLOURS[tierKey] ?? '';
    });
    return row;
  };
  const hauling = el('div', 'ccard-skill');
  hauling.dataset.skill = HAULING_ROW.key;
  hauling.append(el('span', 'ccard-skill-name', HAULING_ROW.label), el('span', 'ccard-skill-hint', HAULING_ROW.hint),
    priorityButtons(HAULING_ROW.key));
  right.append(hauling);
  for (const [key, label] of WORK_SKILLS) right.append(skillRow(key, label, true));
  right.append(el('h3', 'ccard-heading', 'Combat — trained by fighting'));
  for (const [key, label] of COMBAT_SKILLS) right.append(skillRow(key, label, false));

  // ---- footer ----
  const footer = el('div', 'ccard-footer');
  const keys = el('div', 'ccard-keys');
  keys.append(el('kbd', '', '←'), el('kbd', '', '→'), ' cycle · ', el('kbd', '', 'Esc'), ' close');
  const focusButton = el('button', 'ccard-button', '🎥 Focus camera');
  focusButton.type = 'button';
  const closeButton = el('button', 'ccard-button', 'Close');
  closeButton.type = 'button';
  footer.append(keys, focusButton, closeButton);
  dialog.append(header, columns, footer);

  // ---- behaviour ----
  const show = (id: number): void => {
    openId = id;
    renaming = false;
    nameInput.hidden = true;
    nameButton.hidden = false;
    options.onPanToColonist(id);
    update();
  };
  const cycle = (step: 1 | -1): void => {
    if (openId === null) return;
    const target = cycleId(options.getColonistIds(), openId, step);
    if (target !== null && target !== openId) show(target);
  };
  prev.addEventListener('click', () => cycle(-1));
  next.addEventListener('click', () => cycle(1));
  closeX.addEventListener('click', () => close());
  closeButton.addEventListener('click', () => close());
  focusButton.addEventListener('click', () => {
    const id = openId;
    close();
    if (id !== null) options.onFocusColonist(id);
  });
  backdrop.addEventListener('pointerdown', (event) => {
    if (event.target === backdrop) close();
  });
  dialog.addEventListener('keydown', (event) => {
    if (event.target === nameInput) return;
    if (event.key === 'Escape') {
      event.preventDefault();
      close();
    } else if (event.key === 'ArrowLeft' || event.key === 'ArrowRight') {
      event.preventDefault();
      cycle(event.key === 'ArrowLeft' ? -1 : 1);
    } else if (event.key === 'Tab') {
      // The focus stays inside the card.
      const items = [...dialog.querySelectorAll<HTMLElement>(FOCUSABLE)].filter((n) => !n.hidden && n.offsetParent !== null);
      if (items.length === 0) return;
      const at = items.indexOf(document.activeElement as HTMLElement);
      const nextAt = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : (at + 1) % items.length;
      event.preventDefault();
      items[nextAt]!.focus();
    }
  });

  function update(): void {
    if (openId === null) return;
    const view = options.getColonist(openId);
    if (view === null) {
      close();
      return;
    }
    const id = view.record.id;
    const name = shownName(view.record.label, id);
    if (nameButton.textContent !== name) nameButton.textContent = name;
    const idText = `Colonist #${id}`;
    if (idLine.textContent !== idText) idLine.textContent = idText;
    if (activityText.textContent !== view.activity) activityText.textContent = view.activity;
    const ids = options.getColonistIds();
    const single = ids.length <= 1;
    prev.disabled = single;
    next.disabled = single;
    const pos = positionText(ids.indexOf(id), ids.length);
    if (position.textContent !== pos) position.textContent = pos;
    needRows(view.needs).forEach((row, i) => {
      const target = needEls[i]!;
      if (target.value.textContent !== row.text) target.value.textContent = row.text;
      target.fill.style.width = `${(row.fill * 100).toFixed(1)}%`;
      target.fill.style.background = row.colour;
    });
    const caption = sleepCaption(view.record.sleepRecoveryRate, view.bed);
    if (sleepLine.textContent !== caption) sleepLine.textContent = caption;
    [view.record.attributes.strength, view.record.attributes.dexterity].forEach((value, i) => {
      const a = attributeView(value);
      const target = attributeEls[i]!;
      if (target.descriptor.textContent !== a.descriptor) target.descriptor.textContent = a.descriptor;
      target.descriptor.style.color = a.colour ?? '';
      if (target.value.textContent !== a.text) target.value.textContent = a.text;
    });
    const note = `${Math.round(view.record.carry.weight)} / 25`;
    if (carryNote.textContent !== note) carryNote.textContent = note;
    const lines = GOOD_LABELS.filter(([key]) => (view.record.carry.goods[key] ?? 0) > 0)
      .map(([key, label]) => `${label} ${view.record.carry.goods[key]}`);
    const carryText = lines.length > 0 ? lines.join('\n') : 'Empty-handed';
    if (carryList.textContent !== carryText) carryList.textContent = carryText;
    for (const refresh of refreshers) refresh(view);
  }

  function close(): void {
    if (openId === null) return;
    openId = null;
    renaming = false;
    backdrop.hidden = true;
    tooltip.hidden = true;
    const back = returnFocus;
    returnFocus = null;
    if (back && back.isConnected) back.focus();
  }

  return {
    open(id) {
      if (openId === null) {
        returnFocus = document.activeElement instanceof HTMLElement ? document.activeElement : null;
      }
      backdrop.hidden = false;
      show(id);
      if (openId !== null) nameButton.focus();
    },
    close,
    get openId() { return openId; },
    update,
    dispose() {
      close();
      backdrop.remove();
      tooltip.remove();
    },
  };
}
