// Bundles the WebKit benchmark page script into one file for bench/webkit/run.py.
import { fileURLToPath } from "node:url";
import { defineConfig } from "vite";

const here = fileURLToPath(new URL(".", import.meta.url));

export default defineConfig({
  build: {
    outDir: `${here}/dist`,
    emptyOutDir: true,
    minify: false,
    lib: { entry: `${here}/main.ts`, formats: ["iife"], name: "bench", fileName: () => "bench.js" },
  },
});
