import { PerspectiveCamera, Vector3 } from 'three';
import { describe, expect, it } from 'vitest';
import type { CameraWorld } from './camera-math';
import { createCameraController, isTypingTarget, type CameraCanvas } from './camera-controller';

const WIDTH = 800;
const HEIGHT = 600;

class FakeCanvas extends EventTarget implements CameraCanvas {
  readonly clientHeight = HEIGHT;
  readonly style = { cursor: 'crosshair' };
  listenerCount = 0;
  getBoundingClientRect() {
    return { left: 10, top: 20, width: WIDTH, height: HEIGHT };
  }
  override addEventListener(...args: Parameters<EventTarget['addEventListener']>): void {
    this.listenerCount++;
    super.addEventListener(...args);
  }
  override removeEventListener(...args: Parameters<EventTarget['removeEventListener']>): void {
    this.listenerCount--;
    super.removeEventListener(...args);
  }
}

function flatWorld(layers = 7): CameraWorld {
  return {
    width: 1088,
    height: 1088,
    inBounds: (x, y) => x >= 0 && y >= 0 && x < 1088 && y < 1088,
    getHeight: () => layers,
  };
}

function setUp(options: { canPan?: () => boolean } = {}) {
  const camera = new PerspectiveCamera(50, WIDTH / HEIGHT, 0.1, 2000);
  camera.updateProjectionMatrix();
  const canvas = new FakeCanvas();
  const windowTarget = new EventTarget();
  let clock = 1000;
  const controller = createCameraController({
    camera,
    canvas,
    world: flatWorld(),
    keyTarget: windowTarget,
    now: () => clock,
    ...options,
  });
  return {
    camera,
    canvas,
    windowTarget,
    controller,
    advance(ms: number) {
      clock += ms;
      controller.update();
    },
  };
}

function fire(target: EventTarget, type: string, fields: Record<string, unknown> = {}): Event {
  const event = new Event(type, { cancelable: true });
  const { target: eventTarget, ...rest } = fields;
  Object.assign(event, rest);
  if (eventTarget !== undefined) Object.defineProperty(event, 'target', { value: eventTarget });
  target.dispatchEvent(event);
  return event;
}

/** Where a scene point shows on the canvas, in client pixels. */
function onScreen(camera: PerspectiveCamera, point: Vector3): { x: number; y: number } {
  const p = point.clone().project(camera);
  return { x: 10 + ((p.x + 1) / 2) * WIDTH, y: 20 + ((1 - p.y) / 2) * HEIGHT };
}

describe('placing the camera', () => {
  it('sits at the orbit offset from the target and looks at it', () => {
    const { camera, controller } = setUp();
    controller.snapTo(3, 2, -4);
    const d = controller.getDistance();
    const yaw = controller.getYaw();
    expect(camera.position.x).toBeCloseTo(3 + d * Math.cos(0.62) * Math.sin(yaw), 9);
    expect(camera.position.y).toBeCloseTo(2 + d * Math.sin(0.62), 9);
    expect(camera.position.z).toBeCloseTo(-4 + d * Math.cos(0.62) * Math.cos(yaw), 9);
    const ahead = new Vector3();
    camera.getWorldDirection(ahead);
    const toTarget = new Vector3(3, 2, -4).sub(camera.position).normalize();
    expect(ahead.dot(toTarget)).toBeCloseTo(1, 9);
  });
});

describe('wheel zoom', () => {
  it('keeps the ground point under the cursor under the cursor', () => {
    const { camera, canvas, controller } = setUp();
    // Between the nearest zoom and the cap, so the wheel moves both ways.
    controller.snapTo(0, 2.25, 0, 0.9);
    const cursor = { clientX: 10 + 620, clientY: 20 + 410 };
    for (const deltaY of [-120, -120, 120, 120, 120]) {
      const distance = controller.getDistance();
      const y = controller.getTarget().y;
      // The ground point under the cursor on the target's plane, before the zoom.
      const probe = new Vector3();
      const ray = { origin: camera.position.clone(), dir: new Vector3() };
      ray.dir.set(((cursor.clientX - 10) / WIDTH) * 2 - 1, -((cursor.clientY - 20) / HEIGHT) * 2 + 1, 0.5);
      ray.dir.unproject(camera).sub(ray.origin).normalize();
      probe.copy(ray.origin).addScaledVector(ray.dir, (y - ray.origin.y) / ray.dir.y);

      const event = fire(canvas, 'wheel', { deltaY, ...cursor });
      expect(event.defaultPrevented).toBe(true);
      // The height rule lifts target and camera together; the point lifted by as
      // much must still be exactly under the cursor.
      const lift = controller.getTarget().y - y;
      const after = onScreen(camera, probe.clone().setY(probe.y + lift));
      expect(after.x).toBeCloseTo(cursor.clientX, 6);
      expect(after.y).toBeCloseTo(cursor.clientY, 6);
      expect(controller.getDistance()).not.toBe(distance);
    }
  });

  it('stops a running focus glide', () => {
    const { canvas, controller, advance } = setUp();
    controller.focusOn(20, 2, 20);
    advance(100);
    fire(canvas, 'wheel', { deltaY: 0, clientX: 400, clientY: 300 });
    const { x, z } = controller.getTarget();
    advance(100);
    expect([controller.getTarget().x, controller.getTarget().z]).toEqual([x, z]);
  });
});

describe('mouse drags', () => {
  it('a left drag pans with the grabbing cursor, which comes back on release anywhere', () => {
    const { canvas, windowTarget, controller } = setUp();
    controller.snapTo(0, 2, 0);
    fire(canvas, 'mousedown', { button: 0, clientX: 100, clientY: 100 });
    expect(canvas.style.cursor).toBe('grabbing');
    fire(windowTarget, 'mousemove', { clientX: 140, clientY: 100 });
    const s = (controller.getDistance() * 0.022 * 768) / HEIGHT;
    const yaw = controller.getYaw();
    expect(controller.getTarget().x).toBeCloseTo(-40 * s * Math.cos(yaw), 9);
    expect(controller.getTarget().z).toBeCloseTo(40 * s * Math.sin(yaw), 9);
    fire(windowTarget, 'mouseup', { button: 0 });
    expect(canvas.style.cursor).toBe('crosshair');
    fire(windowTarget, 'mousemove', { clientX: 400, clientY: 400 });
    expect(controller.getTarget().x).toBeCloseTo(-40 * s * Math.cos(yaw), 9);
  });

  it('a left drag does not pan while a tool refuses it, and stops following when it does', () => {
    let allowed = false;
    const { canvas, windowTarget, controller, advance } = setUp({ canPan: () => allowed });
    controller.track(() => ({ x: 1, y: 2, z: 1 }));
    fire(canvas, 'mousedown', { button: 0, clientX: 100, clientY: 100 });
    fire(windowTarget, 'mousemove', { clientX: 300, clientY: 100 });
    // Frames are capped at 0.1 s: five of them finish the follow's blend-in.
    for (let i = 0; i < 5; i++) advance(100);
    expect(controller.getTarget()).toMatchObject({ x: 1, z: 1 });
    fire(windowTarget, 'mouseup', {});

    allowed = true;
    fire(canvas, 'mousedown', { button: 0, clientX: 100, clientY: 100 });
    fire(windowTarget, 'mousemove', { clientX: 300, clientY: 100 });
    fire(windowTarget, 'mouseup', {});
    const panned = { ...controller.getTarget() };
    for (let i = 0; i < 5; i++) advance(100);
    expect(controller.getTarget()).toEqual(panned);
  });

  it('a middle drag turns the view; the right button does nothing and shows no menu', () => {
    const { canvas, windowTarget, controller } = setUp();
    const yaw = controller.getYaw();
    const target = { ...controller.getTarget() };
    expect(fire(canvas, 'mousedown', { button: 1, clientX: 0, clientY: 0 }).defaultPrevented).toBe(true);
    fire(windowTarget, 'mousemove', { clientX: 60, clientY: 90 });
    fire(windowTarget, 'mouseup', {});
    expect(controller.getYaw()).toBeCloseTo(yaw + 0.3, 12);
    expect(controller.getTarget()).toEqual(target);

    fire(canvas, 'mousedown', { button: 2, clientX: 0, clientY: 0 });
    fire(windowTarget, 'mousemove', { clientX: 90, clientY: 90 });
    expect(controller.getYaw()).toBeCloseTo(yaw + 0.3, 12);
    expect(fire(canvas, 'contextmenu').defaultPrevented).toBe(true);
  });
});

describe('keys', () => {
  it('a held W moves on wall-clock time, any case, until released', () => {
    const { windowTarget, controller, advance } = setUp();
    controller.snapTo(0, 2, 0);
    fire(windowTarget, 'keydown', { key: 'W' });
    advance(50);
    const step = controller.getDistance() * 1.6 * 0.05;
    const yaw = controller.getYaw();
    expect(controller.getTarget().x).toBeCloseTo(-step * Math.sin(yaw), 9);
    expect(controller.getTarget().z).toBeCloseTo(-step * Math.cos(yaw), 9);
    fire(windowTarget, 'keyup', { key: 'w' });
    const { x, z } = controller.getTarget();
    advance(50);
    expect([controller.getTarget().x, controller.getTarget().z]).toEqual([x, z]);
  });

  it.each([
    ['an input', { tagName: 'INPUT' }],
    ['a textarea', { tagName: 'textarea' }],
    ['an editable element', { tagName: 'DIV', isContentEditable: true }],
  ])('keys typed into %s never reach the camera', (_label, field) => {
    const { windowTarget, controller, advance } = setUp();
    controller.snapTo(0, 2, 0);
    fire(windowTarget, 'keydown', { key: 'w', target: field });
    fire(windowTarget, 'keydown', { key: 'R', shiftKey: true, target: field });
    advance(100);
    expect(controller.getTarget()).toEqual({ x: 0, y: 2, z: 0 });
  });

  it('a key released inside a text field, or while the window is in the background, stops moving', () => {
    const { windowTarget, controller, advance } = setUp();
    fire(windowTarget, 'keydown', { key: 'w' });
    fire(windowTarget, 'keyup', { key: 'w', target: { tagName: 'INPUT' } });
    fire(windowTarget, 'keydown', { key: 'e' });
    fire(windowTarget, 'blur');
    const target = { ...controller.getTarget() };
    const yaw = controller.getYaw();
    advance(100);
    expect(controller.getTarget()).toEqual(target);
    expect(controller.getYaw()).toBe(yaw);
  });

  it('Shift+R glides back to the opening view; a repeat does not restart it', () => {
    const { windowTarget, controller, advance } = setUp();
    controller.snapTo(30, 2, 30, 1);
    fire(windowTarget, 'keydown', { key: 'r' });
    advance(100);
    expect(controller.getTarget().x).toBe(30);
    fire(windowTarget, 'keydown', { key: 'R', shiftKey: true });
    advance(100);
    advance(100);
    fire(windowTarget, 'keydown', { key: 'R', shiftKey: true, repeat: true });
    advance(100);
    advance(100);
    advance(100);
    expect(controller.getTarget()).toEqual({ x: 0, y: 24, z: 0 });
    expect(controller.getYaw()).toBeCloseTo(Math.PI / 4, 12);
  });
});

describe('the stream radius', () => {
  it('scales with the distance while every corner lands on the ground, and is capped at 90', () => {
    const { controller } = setUp();
    controller.setZoomOutCap(true);
    controller.snapTo(0, 2.25, 0, 1);
    expect(controller.getDistance()).toBe(5);
    const near = controller.getStreamRadius();
    // The far screen corners reach well beyond the target even fully zoomed in.
    expect(near).toBeGreaterThan(5);
    controller.snapTo(0, 2.25, 0, 1 - 5 / 81.4);
    expect(controller.getDistance()).toBeCloseTo(10, 9);
    expect(controller.getStreamRadius()).toBeCloseTo(near * 2, 9);
    controller.snapTo(0, 2.25, 0, 0);
    expect(controller.getStreamRadius()).toBe(90);
  });

  it('is the distance itself when the view is so narrow that every corner lands nearer', () => {
    const { camera, controller } = setUp();
    camera.fov = 2;
    camera.aspect = 1;
    camera.updateProjectionMatrix();
    controller.snapTo(0, 2.25, 0, 1);
    expect(controller.getStreamRadius()).toBe(5);
  });

  it('is 90 when a corner looks above the horizon', () => {
    const { camera, controller } = setUp();
    camera.fov = 120;
    camera.updateProjectionMatrix();
    controller.snapTo(0, 2.25, 0, 1);
    expect(controller.getStreamRadius()).toBe(90);
  });
});

describe('disposal', () => {
  it('removes every listener and gives the canvas its cursor back', () => {
    const { canvas, windowTarget, controller } = setUp();
    fire(canvas, 'mousedown', { button: 0, clientX: 0, clientY: 0 });
    expect(canvas.style.cursor).toBe('grabbing');
    controller.dispose();
    expect(canvas.listenerCount).toBe(0);
    expect(canvas.style.cursor).toBe('crosshair');
    const target = { ...controller.getTarget() };
    fire(windowTarget, 'mousemove', { clientX: 500, clientY: 0 });
    fire(windowTarget, 'keydown', { key: 'w' });
    fire(canvas, 'wheel', { deltaY: 100, clientX: 0, clientY: 0 });
    expect(controller.getTarget()).toEqual(target);
  });
});

describe('recognising text fields', () => {
  it.each([
    [null, false],
    [{ tagName: 'CANVAS' }, false],
    [{ tagName: 'BUTTON' }, false],
    [{ tagName: 'INPUT' }, true],
    [{ tagName: 'select' }, true],
    [{ tagName: 'SPAN', isContentEditable: true }, true],
  ])('%j is a text field: %s', (target, expected) => {
    expect(isTypingTarget(target as EventTarget | null)).toBe(expected);
  });
});
