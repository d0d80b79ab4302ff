// Lints the page (ui/src) and the end-to-end tests (e2e). Run through
// scripts/lint, or from the repository's root:
//   ui/tools/lint/node_modules/.bin/eslint -c ui/tools/lint/eslint.config.js ui/src e2e
// The parser reads syntax only (no type information), which keeps a run to a
// few seconds; tsc already checks the types with the page's own TypeScript.
import js from "@eslint/js";
import tseslint from "typescript-eslint";
import layers from "./rules/layers.js";
import noLiteralText from "./rules/no-literal-text.js";

const calepa = { rules: { layers, "no-literal-text": noLiteralText } };

export default tseslint.config(
  { ignores: ["**/node_modules/**", "**/dist/**", "**/test-results/**", "**/playwright-report/**"] },
  {
    files: ["**/*.ts", "**/*.tsx"],
    extends: [js.configs.recommended, ...tseslint.configs.recommended],
    languageOptions: {
      parserOptions: { ecmaFeatures: { jsx: true } },
    },
    linterOptions: { reportUnusedDisableDirectives: "error" },
    plugins: { calepa },
    rules: {
      "calepa/layers": "error",
    },
  },
  {
    files: ["**/ui/src/**/*.tsx", "ui/src/**/*.tsx"],
    rules: { "calepa/no-literal-text": "error" },
  },
  {
    // Playwright reads a fixture's needs from its first parameter, which must
    // be an object pattern even when the fixture needs nothing.
    files: ["**/e2e/**/*.ts", "e2e/**/*.ts"],
    rules: { "no-empty-pattern": "off" },
  },
);
