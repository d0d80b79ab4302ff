import { readFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { expect, test } from "@playwright/test";
import { categoryIcons, tagIcon, type IconDrawing } from "../../ui/src/components/categories/icons";

// The ids that have an icon of their own are those of the C++ catalogue: the
// default headers and categories, the fallback header, and the older
// categories that are kept under a header when a document still uses them.
function catalogueIds(): string[] {
  const root = join(fileURLToPath(new URL(".", import.meta.url)), "..", "..", "src", "features", "categories");
  const header = readFileSync(join(root, "catalogue.h"), "utf8");
  const source = readFileSync(join(root, "catalogue.cpp"), "utf8");
  const defaults = source.slice(source.indexOf("catalogue() {"), source.indexOf("return headers;"));
  // Ids are written as texts or as constants of the header.
  const constant = (name: string) => new RegExp(`${name} = "([a-z-]+)"`).exec(header)![1]!;
  const ids = [...defaults.matchAll(/\{(?:"([a-z-]+)"|(k\w+)),/g)].map((m) => m[1] ?? constant(m[2]!));
  ids.push(constant("kOtherHeaderId"));
  for (const m of source.matchAll(/\{"([a-z-]+)", "[^"]*", k\w+Type, "", "[a-z-]+"\}/g)) ids.push(m[1]!);
  return ids;
}

function svgOf(drawing: IconDrawing): string {
  const shapes = drawing.map((shape) => {
    switch (shape.kind) {
      case "path":
        return `<path d="${shape.d}"/>`;
      case "circle":
        return `<circle cx="${shape.cx}" cy="${shape.cy}" r="${shape.r}"/>`;
      case "dot":
        return `<circle cx="${shape.cx}" cy="${shape.cy}" r="${shape.r}" fill="currentColor" stroke="none"/>`;
      case "ellipse":
        return `<ellipse cx="${shape.cx}" cy="${shape.cy}" rx="${shape.rx}" ry="${shape.ry}"/>`;
      case "rect":
        return `<rect x="${shape.x}" y="${shape.y}" width="${shape.width}" height="${shape.height}" rx="${shape.rx}"/>`;
    }
  });
  return `<svg viewBox="0 0 24 24" width="24" height="24" fill="none" stroke="currentColor">${shapes.join("")}</svg>`;
}

test.describe("category icons", () => {
  test("every catalogue id has a drawing of its own, and no other id has one", () => {
    const ids = catalogueIds();
    expect(ids).toHaveLength(100);
    expect(new Set(ids).size).toBe(100);
    expect(Object.keys(categoryIcons).sort()).toEqual([...ids].sort());
    for (const id of ids) expect(categoryIcons[id]!.length, id).toBeGreaterThan(0);
  });

  test("no two ids share a drawing, and none looks like the tag icon", () => {
    const owners = new Map<string, string>();
    owners.set(svgOf(tagIcon), "tag");
    for (const [id, drawing] of Object.entries(categoryIcons)) {
      const markup = svgOf(drawing);
      expect(owners.get(markup), `${id} repeats another drawing`).toBeUndefined();
      owners.set(markup, id);
    }
  });

  test("the tag icon is the fallback drawing", () => {
    expect(tagIcon).toEqual([
      { kind: "path", d: "M4.5 12.2 12.2 4.5H19v6.8l-7.8 7.8-6.7-6.9Z" },
      { kind: "dot", cx: 15.6, cy: 8.2, r: 0.95 },
    ]);
  });

  // Drawn by the browser, every shape parses and stays inside the 24-unit box
  // with room for its stroke, so that no icon is clipped at any size.
  test("every drawing fits its box", async ({ page }) => {
    const drawings: [string, IconDrawing][] = [...Object.entries(categoryIcons), ["tag", tagIcon]];
    await page.setContent(drawings.map(([id, drawing]) => svgOf(drawing).replace("<svg", `<svg data-id="${id}"`)).join(""));
    const boxes = await page.evaluate(() =>
      [...document.querySelectorAll("svg")].map((svg) => {
        const shapes = [...svg.children] as SVGGraphicsElement[];
        const boxes = shapes.map((shape) => shape.getBBox());
        return {
          id: svg.dataset["id"]!,
          empty: boxes.some((box) => box.width === 0 && box.height === 0),
          left: Math.min(...boxes.map((box) => box.x)),
          top: Math.min(...boxes.map((box) => box.y)),
          right: Math.max(...boxes.map((box) => box.x + box.width)),
          bottom: Math.max(...boxes.map((box) => box.y + box.height)),
        };
      }),
    );
    expect(boxes).toHaveLength(drawings.length);
    for (const box of boxes) {
      expect(box.empty, `${box.id} has a shape that draws nothing`).toBe(false);
      expect(Math.min(box.left, box.top), `${box.id} leaves the box`).toBeGreaterThanOrEqual(0.8);
      expect(Math.max(box.right, box.bottom), `${box.id} leaves the box`).toBeLessThanOrEqual(23.2);
    }
  });
});
