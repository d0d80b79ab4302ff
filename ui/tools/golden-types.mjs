// Writes src/api/golden.generated.ts from the golden files of the host's views
// (tests/golden/, written by the host's tests): each model the host answered
// becomes an object literal assigned to the page's type of that view, and the
// host's route table becomes two records keyed by the page's view and command
// names. Type-checking that file holds the page's types to what the host
// really sends: a member the type lacks, a member the host no longer sends, a
// text outside a union of literals or a view or command only one side knows is
// a compile error. Run before tsc by `npm run typecheck` and `npm run build`.
import { readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const ui = join(dirname(fileURLToPath(import.meta.url)), "..");
const golden = join(ui, "..", "tests", "golden");
const output = join(ui, "src", "api", "golden.generated.ts");

const readJson = (file) => JSON.parse(readFileSync(file, "utf8"));

/** "operationsList-filtered" → "operationsListFiltered". */
const identifier = (name) => name.replace(/[^A-Za-z0-9]+([A-Za-z0-9])/g, (_, letter) => letter.toUpperCase());

/** A record of names, each true, checked against a union of names. */
const nameRecord = (names) => `{\n${names.map((name) => `  ${JSON.stringify(name)}: true,`).join("\n")}\n}`;

const routes = readJson(join(golden, "routes.json"));
const files = readdirSync(join(golden, "views"))
  .filter((file) => file.endsWith(".json"))
  .sort();

const parts = [
  "// Written by tools/golden-types.mjs from tests/golden/: do not edit (git ignores it).",
  "// The host's answers to its views on the golden document, each typed as the page types that view.",
  'import type { CommandName, ViewMap, ViewName } from "./endpoints";',
  "",
  "/** The views of the host's route table. */",
  `export const hostViews: Record<ViewName, true> = ${nameRecord(routes.views)};`,
  "",
  "/** The commands of the host's route table. */",
  `export const hostCommands: Record<CommandName, true> = ${nameRecord(routes.commands)};`,
];
for (const file of files) {
  const { view, query, model } = readJson(join(golden, "views", file));
  const name = identifier(file.slice(0, -".json".length));
  parts.push(
    "",
    `/** ${view}${query ? `?${query}` : ""} */`,
    `export const ${name}: ViewMap[${JSON.stringify(view)}]["model"] = ${JSON.stringify(model, null, 2)};`,
  );
}
writeFileSync(output, `${parts.join("\n")}\n`);
