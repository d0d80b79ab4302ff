import { defineConfig } from "vite";

// JSX is compiled for Preact directly by Vite's transformer (esbuild); no
// framework plugin is needed. Assets get hashed names under /assets/, which
// the host serves with long cache lifetimes; index.html is served fresh every
// time.
export default defineConfig({
  base: "/",
  esbuild: {
    jsx: "automatic",
    jsxImportSource: "preact",
  },
  build: {
    outDir: "dist",
    assetsDir: "assets",
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
  },
  server: {
    proxy: { "/api": "http://127.0.0.1:8765" },
  },
});
