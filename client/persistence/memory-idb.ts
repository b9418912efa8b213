// An in-memory IndexedDB for node tests: just the open / upgrade / one-store transaction path that save
// storage uses, with switches for the failures a browser can produce. Values are structured-cloned on
// the way in and out, as the real database does.

type Handler = ((this: unknown, event: Event) => unknown) | null;

export interface MemoryIdbOptions {
  /** How an open fails, if it does. */
  open?: 'ok' | 'error' | 'blocked' | 'throws';
  /** How every transaction ends. */
  transaction?: 'ok' | 'error' | 'abort';
}

export interface MemoryIdb {
  factory: IDBFactory;
  options: MemoryIdbOptions;
  /** The store's content, by key; undefined before the store exists. */
  store(): Map<string, unknown> | undefined;
  openConnections(): number;
  upgrades: number;
}

const later = (fn: () => void): void => void setTimeout(fn, 0);

function request<T>(source: unknown): { req: IDBRequest<T>; succeed(value: T): void; fail(error: Error): void } {
  const req = { result: undefined, error: null, source, onsuccess: null as Handler, onerror: null as Handler } as unknown as IDBRequest<T> & {
    result: T;
    error: Error | null;
  };
  return {
    req,
    succeed(value) {
      req.result = value;
      req.onsuccess?.call(req, new Event('success'));
    },
    fail(error) {
      req.error = error as DOMException;
      req.onerror?.call(req, new Event('error'));
    },
  };
}

export function createMemoryIdb(options: MemoryIdbOptions = {}): MemoryIdb {
  let data: Map<string, unknown> | undefined;
  let version = 0;
  let open = 0;
  const idb: MemoryIdb = {
    options,
    store: () => data,
    openConnections: () => open,
    upgrades: 0,
    factory: {
      open(name: string, requested?: number) {
        if (options.open === 'throws') throw new TypeError('open refused');
        const { req, succeed, fail } = request<IDBDatabase>(null);
        const openReq = req as IDBOpenDBRequest & { onupgradeneeded: Handler; onblocked: Handler };
        openReq.onupgradeneeded = null;
        openReq.onblocked = null;
        later(() => {
          if (options.open === 'error') return fail(new Error(`cannot open ${name}`));
          if (options.open === 'blocked') return openReq.onblocked?.call(openReq, new Event('blocked'));
          let closed = false;
          open += 1;
          const db = {
            objectStoreNames: { contains: (store: string) => store === 'saves' && data !== undefined },
            createObjectStore(store: string) {
              if (store !== 'saves') throw new Error('unexpected store');
              data = new Map();
            },
            close() {
              if (!closed) open -= 1;
              closed = true;
            },
            transaction(store: string, mode: IDBTransactionMode = 'readonly') {
              if (closed) throw new Error('the connection is closed');
              if (store !== 'saves' || !data) throw new Error('NotFoundError: no such store');
              const queue: (() => void)[] = [];
              const tx = { error: null as Error | null, oncomplete: null as Handler, onerror: null as Handler, onabort: null as Handler } as {
                error: Error | null;
                oncomplete: Handler;
                onerror: Handler;
                onabort: Handler;
                objectStore(name: string): IDBObjectStore;
              };
              const writable = (): void => {
                if (mode !== 'readwrite') throw new Error('ReadOnlyError');
              };
              const objectStore = {
                get(key: string) {
                  const r = request<unknown>(objectStore);
                  queue.push(() => r.succeed(data!.has(key) ? structuredClone(data!.get(key)) : undefined));
                  return r.req;
                },
                put(value: unknown, key: string) {
                  writable();
                  const r = request<unknown>(objectStore);
                  const copy = structuredClone(value);
                  queue.push(() => {
                    data!.set(key, copy);
                    r.succeed(key);
                  });
                  return r.req;
                },
                delete(key: string) {
                  writable();
                  const r = request<unknown>(objectStore);
                  queue.push(() => {
                    data!.delete(key);
                    r.succeed(undefined);
                  });
                  return r.req;
                },
              };
              tx.objectStore = () => objectStore as unknown as IDBObjectStore;
              // Changes land only when the transaction completes; a failing one rolls back.
              later(() => {
                const before = new Map(data);
                while (queue.length > 0) queue.shift()!();
                if (options.transaction === 'error') {
                  data = before;
                  tx.error = new Error('disk full');
                  tx.onerror?.call(tx, new Event('error'));
                } else if (options.transaction === 'abort') {
                  data = before;
                  tx.onabort?.call(tx, new Event('abort'));
                } else {
                  tx.oncomplete?.call(tx, new Event('complete'));
                }
              });
              return tx;
            },
          };
          (openReq as unknown as { result: unknown }).result = db;
          if ((requested ?? 1) > version) {
            version = requested ?? 1;
            idb.upgrades += 1;
            openReq.onupgradeneeded?.call(openReq, new Event('upgradeneeded'));
          }
          succeed(db as unknown as IDBDatabase);
        });
        return openReq;
      },
    } as unknown as IDBFactory,
  };
  return idb;
}
