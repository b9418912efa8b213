# Kelmarn: the few verbs a person types. `make run` and `make test` set up a fresh machine first.
SHELL := /bin/bash
.SHELLFLAGS := -eu -o pipefail -c
.DEFAULT_GOAL := build

DEBIAN_PACKAGES := build-essential cmake ninja-build pkg-config git emscripten \
  libgtest-dev libgmock-dev libbenchmark-dev libfmt-dev libpng-dev nlohmann-json3-dev \
  libwebkit2gtk-4.1-dev libsodium-dev libcurl4-openssl-dev libbrotli-dev minisign \
  chromium xvfb xauth dbus dbus-x11 libxtst-dev imagemagick fonts-noto-color-emoji

export NODE_PATH := /usr/share/nodejs
JOBS ?= 2
CMAKE_BUILD = cmake --build --preset

.PHONY: deps build run test bench clean native-tests wasm client client-e2e shell shell-tests typecheck

# Installs only what is missing: Debian packages after one apt-get update, then the npm packages
# pinned in package-lock.json. Node.js itself comes with the machine (Debian's is too old for Vite).
deps:
	@missing=$$(for p in $(DEBIAN_PACKAGES); do \
	  dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing Debian packages:" $$missing; \
	  sudo_cmd=$$([ "$$(id -u)" = 0 ] || echo sudo); \
	  $$sudo_cmd apt-get update -qq; \
	  DEBIAN_FRONTEND=noninteractive $$sudo_cmd apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@node -e 'const [a,b]=process.versions.node.split(".").map(Number); if (a<20||(a===20&&b<19)) { console.error("Node.js >= 20.19 is needed, found "+process.versions.node); process.exit(1); }'
	@lock=$$(sha256sum package-lock.json | cut -d' ' -f1); \
	if [ "$$(cat node_modules/.kelmarn-lock 2>/dev/null)" != "$$lock" ]; then \
	  npm ci --no-audit --no-fund && echo "$$lock" > node_modules/.kelmarn-lock; \
	fi

build/native-test/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset native-test >/dev/null
build/native/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset native-release >/dev/null
build/wasm/build.ninja: CMakeLists.txt CMakePresets.json
	cmake --preset wasm >/dev/null

wasm: build/wasm/build.ninja
	$(CMAKE_BUILD) wasm -j $(JOBS)

native-release: build/native/build.ninja
	$(CMAKE_BUILD) native-release -j $(JOBS)

client: wasm
	node_modules/.bin/vite build --logLevel warn

client-e2e: wasm
	node_modules/.bin/vite build --mode e2e --logLevel warn

shell: client
	@if [ -f shell/CMakeLists.txt ]; then cmake --preset shell >/dev/null && $(CMAKE_BUILD) shell -j $(JOBS); fi

# Native release tools in build/native/, the engine module in build/wasm/, the page in build/client/,
# and the desktop program in build/shell/.
build: native-release client shell

run: deps build
	@if [ -n "$${DISPLAY:-}" ] && [ -x build/shell/kelmarn ]; then \
	  exec build/shell/kelmarn; \
	else \
	  echo "No display for the desktop program: serving the game at http://127.0.0.1:4173/"; \
	  exec node_modules/.bin/vite preview --host 127.0.0.1 --port 4173 --strictPort; \
	fi

native-tests: build/native-test/build.ninja
	$(CMAKE_BUILD) native-test -j $(JOBS)
	ctest --preset native-test -j $(JOBS)

typecheck:
	node_modules/.bin/tsc --noEmit -p .

shell-tests: shell
	@if [ -f shell/CMakeLists.txt ]; then ctest --test-dir build/shell --output-on-failure; fi

# Native engine tests (with AddressSanitizer and UndefinedBehaviorSanitizer), the page's tests in node
# with the real engine module, the browser tests in headless Chromium, and the desktop program's tests.
test: deps
	$(MAKE) --no-print-directory native-tests
	$(MAKE) --no-print-directory native-release client client-e2e typecheck
	node_modules/.bin/vitest run
	node_modules/.bin/vitest run --config client/e2e/vitest.config.ts
	$(MAKE) --no-print-directory shell-tests

bench: deps wasm client-e2e
	cmake --preset bench >/dev/null
	$(CMAKE_BUILD) bench -j $(JOBS)
	node engine/bench/run.mjs

clean:
	rm -rf build
