// Draws the application icon (a euro mark on an accent rounded square) as SVG
// and rasterises the same shapes into the PNG and ICO files of public/.
// Run with `npm run icons` after changing the drawing; the outputs are
// committed so that a build needs no image tool.
import { deflateSync } from "node:zlib";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const publicDir = join(dirname(fileURLToPath(import.meta.url)), "..", "public");
const accent = [0x0a, 0x66, 0xc2];

// Shapes on a 512-unit grid.
const corner = 112;
const ring = { cx: 268, cy: 256, outer: 150, inner: 100, gapDegrees: 42 };
const bars = [
  { x0: 96, x1: 300, y0: 208, y1: 236 },
  { x0: 96, x1: 300, y0: 276, y1: 304 },
];

function insideSquare(x, y) {
  const cx = Math.min(Math.max(x, corner), 512 - corner);
  const cy = Math.min(Math.max(y, corner), 512 - corner);
  return (x - cx) ** 2 + (y - cy) ** 2 <= corner ** 2;
}

function insideMark(x, y) {
  const dx = x - ring.cx;
  const dy = y - ring.cy;
  const r = Math.hypot(dx, dy);
  const angle = (Math.atan2(dy, dx) * 180) / Math.PI;
  if (r >= ring.inner && r <= ring.outer && Math.abs(angle) > ring.gapDegrees) return true;
  return bars.some((b) => x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1);
}

function rasterise(size) {
  const samples = 4;
  const pixels = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      let square = 0;
      let mark = 0;
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const x = ((px + (sx + 0.5) / samples) * 512) / size;
          const y = ((py + (sy + 0.5) / samples) * 512) / size;
          if (insideSquare(x, y)) {
            square++;
            if (insideMark(x, y)) mark++;
          }
        }
      }
      const n = samples * samples;
      const alpha = square / n;
      const white = square ? mark / square : 0;
      const i = (py * size + px) * 4;
      for (let c = 0; c < 3; c++) pixels[i + c] = Math.round(accent[c] * (1 - white) + 255 * white);
      pixels[i + 3] = Math.round(alpha * 255);
    }
  }
  return pixels;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buf) {
  let c = 0xffffffff;
  for (const b of buf) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png(size) {
  const pixels = rasterise(size);
  const raw = Buffer.alloc(size * (size * 4 + 1));
  for (let y = 0; y < size; y++) pixels.copy(raw, y * (size * 4 + 1) + 1, y * size * 4, (y + 1) * size * 4);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8;
  header[9] = 6;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
function ico(sizes) {
  const images = sizes.map(png);
  const head = Buffer.alloc(6 + 16 * images.length);
  head.writeUInt16LE(1, 2);
  head.writeUInt16LE(images.length, 4);
  let offset = head.length;
  images.forEach((img, i) => {
    const e = 6 + 16 * i;
    head[e] = sizes[i] >= 256 ? 0 : sizes[i];
    head[e + 1] = sizes[i] >= 256 ? 0 : sizes[i];
    head.writeUInt16LE(1, e + 4);
    head.writeUInt16LE(32, e + 6);
    head.writeUInt32LE(img.length, e + 8);
    head.writeUInt32LE(offset, e + 12);
    offset += img.length;
  });
  return Buffer.concat([head, ...images]);
}

const gap = (ring.gapDegrees * Math.PI) / 180;
const arcPoint = (r, sign) =>
  `${(ring.cx + r * Math.cos(gap)).toFixed(2)} ${(ring.cy + sign * r * Math.sin(gap)).toFixed(2)}`;
const shapes = [
  `<rect width="512" height="512" rx="${corner}" fill="#0a66c2"/>`,
  `<path fill="#fff" d="M${arcPoint(ring.outer, -1)} A${ring.outer} ${ring.outer} 0 1 0 ${arcPoint(ring.outer, 1)} L${arcPoint(ring.inner, 1)} A${ring.inner} ${ring.inner} 0 1 1 ${arcPoint(ring.inner, -1)} Z"/>`,
  ...bars.map((b) => `<rect x="${b.x0}" y="${b.y0}" width="${b.x1 - b.x0}" height="${b.y1 - b.y0}" fill="#fff"/>`),
];
const indented = (depth) => shapes.map((shape) => `${" ".repeat(depth)}${shape}\n`).join("");
const svg = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 512 512">\n${indented(2)}</svg>\n`;
// The sprite holds the same drawing as a symbol, so that a page can draw it
// with <use href="/icons.svg#calepa"/>.
const sprite = `<svg xmlns="http://www.w3.org/2000/svg">
  <symbol id="calepa" viewBox="0 0 512 512">
${indented(4)}  </symbol>
</svg>
`;

function write(name, data) {
  const path = join(publicDir, name);
  mkdirSync(dirname(path), { recursive: true });
  writeFileSync(path, data);
}
// Three pairs of paths hold the same bytes: the host stores each pair once.
const favicon = ico([16, 32, 48]);
const large = png(192);
write("favicon.svg", svg);
write("icons/icon.svg", svg);
write("icons.svg", sprite);
write("favicon.png", large);
write("icons/icon-192.png", large);
write("favicon.ico", favicon);
write("icons/favicon.ico", favicon);
for (const size of [16, 32, 48, 180, 512]) write(`icons/icon-${size}.png`, png(size));
