import { defineConfig } from "vitest/config";
import react from "@vitejs/plugin-react";

// React Router publishes only its development build through its package exports; that build
// writes warnings to the console. The shipped page uses its production build instead.
const reactRouterProduction = decodeURIComponent(
  new URL("./node_modules/react-router/dist/production/index.mjs", import.meta.url).pathname,
);

// The native side embeds dist/ into the executable; assets stay under /assets/.
export default defineConfig(({ command }) => ({
  plugins: [react()],
  base: "/",
  resolve: {
    alias:
      command === "build" ? [{ find: /^react-router$/, replacement: reactRouterProduction }] : [],
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsDir: "assets",
    modulePreload: { polyfill: false },
  },
  server: { port: 5173, strictPort: true },
  test: {
    environment: "jsdom",
    globals: true,
    setupFiles: ["./src/test/setup.ts"],
    include: ["src/**/*.test.{ts,tsx}"],
    // The style sheet's own test reads it as text.
    css: { include: [/styles\.css/] },
  },
}));
