// A stand-in for the desktop program in tests: records calls, answers them from a table of handlers,
// and dispatches events the way the program does (a CustomEvent on window).

import type { ShellHost } from './shell';

export type Handler = (args: Record<string, unknown>) => unknown;

export interface FakeHost extends ShellHost {
  calls: { cmd: string; args: Record<string, unknown> }[];
  handlers: Record<string, Handler>;
  emit(event: string, detail: unknown): void;
}

export function fakeHost(handlers: Record<string, Handler> = {}, marker: unknown = { version: '0.3.7', platform: 'linux' }): FakeHost {
  const target = new EventTarget();
  const host: FakeHost = {
    calls: [],
    handlers,
    __kelmarnShell: marker,
    webkit: {
      messageHandlers: {
        kelmarn: {
          postMessage(message: { cmd: string; args: Record<string, unknown> }) {
            host.calls.push(message);
            const handler = host.handlers[message.cmd];
            if (!handler) return Promise.reject(new Error(`unknown command \`${message.cmd}\``));
            try {
              return Promise.resolve(handler(message.args));
            } catch (error) {
              return Promise.reject(error);
            }
          },
        },
      },
    },
    addEventListener: (type, listener) => target.addEventListener(type, listener),
    removeEventListener: (type, listener) => target.removeEventListener(type, listener),
    emit: (event, detail) => target.dispatchEvent(new CustomEvent(event, { detail })),
  };
  return host;
}
