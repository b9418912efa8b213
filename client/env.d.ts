/// <reference types="vite/client" />

/** True only in the browser-test build (vite --mode e2e): installs the test hook on window. */
declare const __KELMARN_TEST_HOOK__: boolean;
