// The drawings of the category icons, on a 24-unit grid. Each icon is a short
// list of shapes that `CategoryIcon` strokes in the current text colour; a dot
// is the one filled shape. This module imports nothing, so that the e2e check
// can load it and compare its ids with the C++ catalogue.

export type IconShape =
  | { kind: "path"; d: string }
  | { kind: "circle"; cx: number; cy: number; r: number }
  | { kind: "dot"; cx: number; cy: number; r: number }
  | { kind: "ellipse"; cx: number; cy: number; rx: number; ry: number }
  | { kind: "rect"; x: number; y: number; width: number; height: number; rx: number };

export type IconDrawing = readonly IconShape[];

const p = (d: string): IconShape => ({ kind: "path", d });
const circle = (cx: number, cy: number, r: number): IconShape => ({ kind: "circle", cx, cy, r });
const dot = (cx: number, cy: number, r: number): IconShape => ({ kind: "dot", cx, cy, r });
const ellipse = (cx: number, cy: number, rx: number, ry: number): IconShape => ({ kind: "ellipse", cx, cy, rx, ry });
const rect = (x: number, y: number, width: number, height: number, rx: number): IconShape => ({
  kind: "rect",
  x,
  y,
  width,
  height,
  rx,
});

// Outlines shared by several icons; each icon adds its own inner mark.
const shield = "M12 2.8 19.5 5.7v5.6c0 4.6-3.1 8.4-7.5 9.9-4.4-1.5-7.5-5.3-7.5-9.9V5.7Z";
const houseRoof = "M3.5 11 12 4l8.5 7";
const houseWalls = "M5.5 9.5V20h13V9.5";
const carFront = "M5 11.5 6.6 7a2 2 0 0 1 1.9-1.4h7a2 2 0 0 1 1.9 1.4l1.6 4.5";

/** The icon of every id that has its own: headers, default categories, and two older ones. */
export const categoryIcons: Readonly<Record<string, IconDrawing>> = {
  // Headers.
  alimentation: [p("M6.5 3v6a2.5 2.5 0 0 0 5 0V3M9 3v18"), p("M17.5 21V3c-2 1.3-3.2 4-3.2 7.2V13h3.2")],
  "banque-et-assurances": [p("M3.5 9 12 4.5 20.5 9Z"), p("M6 11.5v6M10 11.5v6M14 11.5v6M18 11.5v6"), p("M3.5 20.5h17")],
  "education-et-famille": [p("M2.5 9.5 12 5l9.5 4.5L12 14Z"), p("M6.5 11.7v4.4c1.5 1.4 3.5 2.1 5.5 2.1s4-.7 5.5-2.1v-4.4"), p("M21.5 9.5v5")],
  energie: [p("M13.5 2.5 5 13.5h6.2l-1 8 8.8-11.2h-6.3Z")],
  "impots-et-taxes": [p("M14 3H6v18h12V7Z"), p("M14 3v4h4"), p("M9 17.5l6-6"), circle(9.6, 12, 1.2), circle(14.4, 17, 1.2)],
  "juridique-et-administratif": [p("M12 4v16.5M8 20.5h8M5 7h14"), p("M5 7 2.5 13a2.5 2.5 0 0 0 5 0Z"), p("M19 7l-2.5 6a2.5 2.5 0 0 0 5 0Z"), dot(12, 4, 1.1)],
  "logement-maison": [p(houseRoof), p(houseWalls), p("M10 20v-5.5h4V20")],
  "loisirs-et-vacances": [p("M3 11.5a9 7.5 0 0 1 18 0Z"), p("M12 11.5v9M12 4V3"), p("M6 20.5h12")],
  "revenus-et-rentrees": [p("M12 3v10M8 9l4 4 4-4"), p("M4 14v4.5A1.5 1.5 0 0 0 5.5 20h13a1.5 1.5 0 0 0 1.5-1.5V14")],
  sante: [p("M12 20s-8-4.8-8-10.5A4.5 4.5 0 0 1 12 6.8a4.5 4.5 0 0 1 8 2.7C20 15.2 12 20 12 20Z"), p("M7 12h2.5L11 9.5l2 5 1.5-2.5H17")],
  "shopping-et-services": [p("M5 8h14l-1 12.5H6Z"), p("M9 10.5V6.5a3 3 0 0 1 6 0v4")],
  "transaction-exclue": [circle(12, 12, 8.5), p("M6 6l12 12")],
  "transports-auto": [p(carFront), rect(3, 11.5, 18, 6, 1.5), p("M5.5 17.5v2M18.5 17.5v2"), dot(7, 14.5, 1), dot(17, 14.5, 1)],
  autres: [rect(4, 4, 6.5, 6.5, 1.5), rect(13.5, 4, 6.5, 6.5, 1.5), rect(4, 13.5, 6.5, 6.5, 1.5), circle(16.75, 16.75, 3.25)],

  // Alimentation.
  "hyper-supermarches": [p("M2.5 4h2.3l2.3 10.5h10.7l2.2-7.5H5.6"), circle(9, 18.5, 1.5), circle(16.5, 18.5, 1.5)],
  "petit-commercant": [p("M4 9l1.5-5h13L20 9"), p("M4 9a2.67 2.67 0 0 0 5.33 0 2.67 2.67 0 0 0 5.34 0A2.67 2.67 0 0 0 20 9"), p("M5.5 11.5V20h13v-8.5"), p("M10 20v-4.5h4V20")],
  restaurant: [circle(12.7, 12, 4.3), p("M2.5 4v4.5a2.25 2.25 0 0 0 4.5 0V4M4.75 4v16"), p("M21 20V4c-1.5 1-2.5 3-2.5 5.5V12H21")],
  "restauration-rapide": [p("M4 10.5c0-3.6 3.6-6 8-6s8 2.4 8 6Z"), p("M3.5 13.5h17"), p("M4.5 16.5h15v1.5a2.5 2.5 0 0 1-2.5 2.5H7A2.5 2.5 0 0 1 4.5 18Z"), dot(9.5, 7.7, 0.7), dot(14, 7.2, 0.7)],
  "alimentation-autre": [p("M12 8c-1.5-1-4.3-1.3-5.9.7-1.8 2.4-.9 7 1.4 9.6 1.3 1.4 2.7 1.7 4.5.8 1.8.9 3.2.6 4.5-.8 2.3-2.6 3.2-7.2 1.4-9.6C16.3 6.7 13.5 7 12 8Z"), p("M12 8c0-2 .8-3.6 2.6-4.5")],

  // Banque et assurances.
  credit: [circle(12, 12, 8.5), p("M8.8 15.2l6.4-6.4"), circle(9.2, 9.2, 1.2), circle(14.8, 14.8, 1.2)],
  "credit-consommation": [p("M5 8h14l-1 12.5H6Z"), p("M9 8V6.5a3 3 0 0 1 6 0V8"), p("M10 16.8l4-4.3"), dot(10.2, 12.8, 0.85), dot(13.8, 16.5, 0.85)],
  "frais-bancaires": [rect(3, 5.5, 18, 13, 2), p("M3 10h18"), p("M6.5 14.5h3.5")],
  "frais-incidents": [p("M10.3 4.9 2.8 18a2 2 0 0 0 1.7 3h15a2 2 0 0 0 1.7-3L13.7 4.9a2 2 0 0 0-3.4 0Z"), p("M12 9.5v4.5"), dot(12, 17, 1)],
  titres: [p("M3 20.5h18"), p("M4 16l5-5 3.5 3.5L20 7"), p("M15.5 7H20v4.5")],
  "banque-autre": [p("M5.3 10.2C6.2 7.4 9 5.8 12.5 5.8c4.4 0 7.5 2.6 7.5 6 0 2-1 3.6-2.5 4.6V19H15v-1.4a10 10 0 0 1-5 0V19H7.5v-2.4a5.6 5.6 0 0 1-2-2.4H3.5v-4Z"), p("M10.5 8.8h3.5"), dot(16.2, 10.8, 0.8)],

  // Education et famille.
  "assurance-scolaire": [p(shield), p("M8.3 9.8c1.3-.5 2.5-.4 3.7.4 1.2-.8 2.4-.9 3.7-.4v5c-1.3-.5-2.5-.4-3.7.4-1.2-.8-2.4-.9-3.7-.4ZM12 10.2v5")],
  "fournitures-scolaires": [p("M4 20l1-4.2L15.8 5a2.1 2.1 0 0 1 3 3L8.2 19Z"), p("M14 6.8l3.2 3.2"), p("M5 15.8 8.2 19")],
  "garde-enfant": [p("M12 4v7.5h8A7.5 7.5 0 0 0 12 4Z"), p("M3.5 7h2.2l1.8 4.5H20a4.5 4.5 0 0 1-4.5 4.5h-5.3a3 3 0 0 1-2.7-1.8"), circle(9, 19, 1.5), circle(17, 19, 1.5)],
  "education-autre": [rect(5.5, 7, 13, 14, 3.5), p("M9 7V5.5a3 3 0 0 1 6 0V7"), p("M8.5 14h7v3.5h-7Z"), p("M5.5 11.5h13")],

  // Energie.
  eau: [p("M12 3.5c3.3 4 6 7.4 6 10.5a6 6 0 0 1-12 0c0-3.1 2.7-6.5 6-10.5Z"), p("M9 14.5a3 3 0 0 0 3 3")],
  electricite: [p("M9 17.5h6M10 20.5h4"), p("M9 17.5v-1.8c0-1-.5-1.8-1.3-2.6a6 6 0 1 1 8.6 0c-.8.8-1.3 1.6-1.3 2.6v1.8"), p("M12 13.5v-3l-1.5-1M12 10.5l1.5-1")],
  gaz: [p("M12 3c.6 3 4.5 5.2 4.5 10a4.5 4.5 0 0 1-9 0c0-2.3 1-3.7 2-4.8.3 1.3 1 2.1 2 2.3-.5-2.5-.4-5 .5-7.5Z"), p("M6 21h12")],
  chauffage: [rect(4, 5.5, 16, 12.5, 2), p("M8 5.5V18M12 5.5V18M16 5.5V18"), p("M6 18v2.5M18 18v2.5")],
  "energie-autre": [p("M9 3v4M15 3v4"), p("M6.5 7h11v3.5a5.5 5.5 0 0 1-11 0Z"), p("M12 16v5")],

  // Impôts et taxes.
  "contribution-sociale": [circle(9, 8, 3), p("M3.5 20a5.5 5.5 0 0 1 11 0"), circle(16.5, 9, 2.5), p("M16.5 14a4.5 4.5 0 0 1 4.5 4.5")],
  "taxe-fonciere": [rect(5, 3, 14, 18, 2), p("M8.5 12.5 12 9.5l3.5 3v4h-7Z"), p("M8.5 6.5h7")],
  "impots-revenu": [rect(5, 3, 14, 18, 2), rect(8, 6, 8, 3.5, 0.5), dot(9, 13, 0.9), dot(12, 13, 0.9), dot(15, 13, 0.9), dot(9, 16.8, 0.9), dot(12, 16.8, 0.9), dot(15, 16.8, 0.9)],
  "impots-autre": [circle(12, 5.5, 2.5), p("M10.6 7.6 10 12h4l-.6-4.4"), p("M5 15a3 3 0 0 1 3-3h8a3 3 0 0 1 3 3v1.5H5Z"), p("M5 20.5h14")],

  // Juridique et administratif.
  avocats: [p("M13.6 2.8l7.6 7.6-2.6 2.6L11 5.4Z"), p("M12.8 10.2 4.2 18.8a1.5 1.5 0 0 0 2.1 2.1l8.6-8.6"), p("M13 21h8")],
  "frais-huissiers": [p("M14 20.5H6V3h12v8"), p("M9 7h6M9 10.5h4"), circle(17, 15, 2.8), p("M15.4 17.3 15 21.5l2-1 2 1-.4-4.2")],
  "juridique-verse": [rect(4, 3, 12, 16, 1.5), p("M7 7h6M7 10.5h6M7 14h2.5"), circle(16.5, 16.5, 4.5), p("M14.6 16.6l1.3 1.3 2.6-2.6")],
  "juridique-autre": [p("M3 7a2 2 0 0 1 2-2h4l2 2.5h8a2 2 0 0 1 2 2V18a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2Z"), p("M3 11h18")],

  // Logement - maison.
  ameublement: [p("M5 11V8.5A2.5 2.5 0 0 1 7.5 6h9A2.5 2.5 0 0 1 19 8.5V11"), p("M3 13a2 2 0 0 1 4 0v1.5h10V13a2 2 0 0 1 4 0v4.5H3Z"), p("M5 17.5V20M19 17.5V20")],
  "assurance-habitation": [p(shield), p("M8.5 12.8 12 9.8l3.5 3v3.7h-7Z")],
  "credit-immobilier": [p(houseRoof), p(houseWalls), p("M9.8 17.5l4.4-4.7"), dot(10, 13, 0.9), dot(14, 17.3, 0.9)],
  "logement-energie": [p(houseRoof), p(houseWalls), p("M12.8 10.5 10 14.8h4l-2.8 4.2")],
  "internet-telephone": [rect(4, 6, 9.5, 15, 2), p("M7.5 17.5h2.5"), p("M16 3.5a5.5 5.5 0 0 1 4.5 4.5M16 7a2 2 0 0 1 1.2 1.2")],
  "logement-loyers": [circle(8, 15.5, 4), p("M10.9 12.6 19.5 4M16.5 7l2.5 2.5M14 9.5l2 2")],
  travaux: [rect(4, 3.5, 13, 5, 1.5), p("M17 6h2.5v5.5h-7.5v3"), rect(10.5, 14.5, 3, 6.5, 1)],
  "logement-autre": [p("M6 21V4a1 1 0 0 1 1-1h10a1 1 0 0 1 1 1v17"), p("M4 21h16"), dot(14.5, 12, 1)],

  // Loisirs et vacances.
  bar: [p("M4 4h16l-8 9Z"), p("M12 13v7.5M8 20.5h8"), p("M7 7h10"), p("M16 4l2.5-2")],
  "livre-musee-cinema": [p("M3 7.5A1.5 1.5 0 0 1 4.5 6h15A1.5 1.5 0 0 1 21 7.5V10a2 2 0 0 0 0 4v2.5a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 16.5V14a2 2 0 0 0 0-4Z"), p("M15 6v2M15 11v2M15 16v2")],
  hebergement: [p("M2.5 20.5h19"), p("M4 20.5 12 6l8 14.5"), p("M12 13.5 9.2 20.5M12 13.5l2.8 7"), p("M10.5 3.3 12 6l1.5-2.7")],
  "livres-magazines": [p("M12 7c-2-1.6-5-2.1-8.5-1.5v13c3.5-.6 6.5-.1 8.5 1.5 2-1.6 5-2.1 8.5-1.5v-13C17 4.9 14 5.4 12 7Z"), p("M12 7v13")],
  "sport-music": [rect(4.5, 7, 3, 10, 1), rect(16.5, 7, 3, 10, 1), p("M7.5 12h9M2 12h2.5M19.5 12H22")],
  "video-jeux": [p("M7 7h10a4.5 4.5 0 0 1 4.4 5.4l-.9 4.4a2.5 2.5 0 0 1-4.3 1.2L14 16h-4l-2.2 2a2.5 2.5 0 0 1-4.3-1.2l-.9-4.4A4.5 4.5 0 0 1 7 7Z"), p("M8 10v3.5M6.25 11.75h3.5"), dot(15.5, 10.5, 0.9), dot(17, 12.9, 0.9)],
  "loisirs-autre": [p("M4 8h3l1.5-2.5h7L17 8h3a1 1 0 0 1 1 1v10a1 1 0 0 1-1 1H4a1 1 0 0 1-1-1V9a1 1 0 0 1 1-1Z"), circle(12, 13.5, 3.5)],

  // Revenus et rentrées d'argent.
  "aides-allocations": [circle(13, 6.5, 3.5), p("M3 13.5h2.5l3.5-1h3.5a1.5 1.5 0 0 1 0 3h-2M12.5 15.5H16l4-2.5a1.4 1.4 0 0 1 1.5 2.3L16 19.5H8l-2.5-1.5H3")],
  dividendes: [p("M20.5 13.5A8.5 8.5 0 1 1 10.5 3.5"), p("M13.5 2.5a8 8 0 0 1 8 8h-8Z")],
  "dons-recus": [p("M12.5 11c-1.5-1.3-4-2.8-4-4.8a2 2 0 0 1 4-.7 2 2 0 0 1 4 .7c0 2-2.5 3.5-4 4.8Z"), p("M3 13.5h2.5l3.5-1h3.5a1.5 1.5 0 0 1 0 3h-2M12.5 15.5H16l4-2.5a1.4 1.4 0 0 1 1.5 2.3L16 19.5H8l-2.5-1.5H3")],
  "notes-de-frais": [p("M6 3h12v18l-2-1.5-2 1.5-2-1.5-2 1.5-2-1.5L6 21Z"), p("M9 8h6M9 11.5h6M9 15h3.5")],
  "pension-alimentaire": [circle(8.5, 6.5, 2.5), p("M4 20.5v-5a4.5 4.5 0 0 1 9 0v5"), circle(17, 11, 2), p("M14 20.5v-2.5a3 3 0 0 1 6 0v2.5")],
  "pension-retraite": [p("M6 3h12M6 21h12"), p("M7.5 3v2.5c0 2.5 4.5 4 4.5 6.5 0-2.5 4.5-4 4.5-6.5V3M7.5 21v-2.5c0-2.5 4.5-4 4.5-6.5 0 2.5 4.5 4 4.5 6.5V21")],
  "remboursement-soins": [p("M20 12a8 8 0 1 1-2.3-5.7"), p("M18 3v3.5h-3.5"), p("M12 8.5v7M8.5 12h7")],
  "revenu-locatifs": [p("M4 21V4a1 1 0 0 1 1-1h8a1 1 0 0 1 1 1v7"), dot(7.5, 7, 0.9), dot(10.5, 7, 0.9), dot(7.5, 10.5, 0.9), dot(10.5, 10.5, 0.9), p("M3 21h8"), circle(16.5, 16.5, 4.5), p("M16.5 14.5v4M14.5 16.5h4")],
  salaires: [rect(2.5, 6, 19, 12, 2), circle(12, 12, 2.5), dot(6, 12, 0.9), dot(18, 12, 0.9)],
  "revenus-autre": [ellipse(12, 6, 6.5, 2.5), p("M5.5 6v4c0 1.4 2.9 2.5 6.5 2.5s6.5-1.1 6.5-2.5V6M5.5 10v4c0 1.4 2.9 2.5 6.5 2.5s6.5-1.1 6.5-2.5v-4M5.5 14v4c0 1.4 2.9 2.5 6.5 2.5s6.5-1.1 6.5-2.5v-4")],

  // Santé.
  consultation: [p("M6.5 3.5H5v5a4 4 0 0 0 8 0v-5h-1.5"), p("M9 12.5v2a4.5 4.5 0 0 0 9 0v-2"), circle(18, 10.5, 2)],
  mutuelle: [p(shield), p("M12 9v6.5M8.8 12.3h6.4")],
  optique: [circle(6.5, 14, 3.5), circle(17.5, 14, 3.5), p("M10 14c1.3-1 2.7-1 4 0"), p("M3 14 4.5 7.5M21 14l-1.5-6.5")],
  pharmacie: [p("M5 14 14 5a3.5 3.5 0 0 1 5 5l-9 9a3.5 3.5 0 0 1-5-5Z"), p("M9.5 9.5l5 5")],
  "sante-autre": [rect(3, 7, 18, 13, 2), p("M9 7V5.5A1.5 1.5 0 0 1 10.5 4h3A1.5 1.5 0 0 1 15 5.5V7"), p("M12 10.5v6M9 13.5h6")],

  // Shopping et services.
  "aides-domicile": [p(houseRoof), p(houseWalls), p("M12 17.5c-1.2-1-3-2.2-3-3.8a1.5 1.5 0 0 1 3-.6 1.5 1.5 0 0 1 3 .6c0 1.6-1.8 2.8-3 3.8Z")],
  alcool: [p("M10 2.5h4M10.5 2.5v5L8.5 10v10a1 1 0 0 0 1 1h5a1 1 0 0 0 1-1V10l-2-2.5v-5"), p("M8.5 13h7v4h-7")],
  animaux: [p("M8 17.5c0-2.5 2-4.5 4-4.5s4 2 4 4.5c0 1.5-1 2.5-2.3 2.5-.7 0-1.1-.4-1.7-.4s-1 .4-1.7.4C9 20 8 19 8 17.5Z"), ellipse(5.5, 11.5, 1.6, 2.1), ellipse(9.5, 7, 1.6, 2.2), ellipse(14.5, 7, 1.6, 2.2), ellipse(18.5, 11.5, 1.6, 2.1)],
  cadeaux: [rect(3.5, 8, 17, 4, 1), p("M5 12v8h14v-8"), p("M12 8v12"), p("M12 8c-1-2.5-2.5-4-4-4a2 2 0 0 0 0 4M12 8c1-2.5 2.5-4 4-4a2 2 0 0 1 0 4")],
  coiffeurs: [circle(6.5, 17.5, 2.5), circle(17.5, 17.5, 2.5), p("M8.3 15.7 17 4M15.7 15.7 7 4")],
  "high-tech": [p("M5 16V6a1 1 0 0 1 1-1h12a1 1 0 0 1 1 1v10"), p("M2.5 16h19l-1 3h-17Z")],
  hotels: [p("M3 19V6M3 15h18v4M21 15v-3a3 3 0 0 0-3-3h-8v6"), circle(6.5, 11.5, 1.8)],
  papeterie: [p("M16.5 7.5 9 15a2 2 0 0 0 2.8 2.8l8-8a4 4 0 0 0-5.7-5.7L6 12.3a6 6 0 0 0 8.5 8.5l6-6")],
  poste: [p("M12 3 20.5 7.5v9L12 21l-8.5-4.5v-9Z"), p("M3.5 7.5 12 12l8.5-4.5M12 12v9"), p("M7.8 5.3l8.5 4.5")],
  presse: [p("M17 19.5H5.5A1.5 1.5 0 0 1 4 18V5h13v13a1.5 1.5 0 0 0 3 0V8.5h-3"), rect(7, 8, 4, 3.5, 0.5), p("M13.5 8.5h1M13.5 11h1M7 14.5h7M7 17h7")],
  "tabac-presse": [rect(2.5, 13.5, 17, 4, 0.8), p("M7 13.5v4"), p("M21.5 13.5v4"), p("M16 10.5c0-1.6 1.6-1.6 1.6-3.2S16 5.7 16 4.1M19.5 10.5c0-1.6 1.6-1.6 1.6-3.2")],
  vetements: [p("M8.5 3.5 4 5.5 2.5 10l3 1.5 1-1.5v10.5h11V10l1 1.5 3-1.5L20 5.5l-4.5-2a3.5 3.5 0 0 1-7 0Z")],
  "shopping-autre": [p("M3 10h18l-2 10H5Z"), p("M7.5 10l3-6M16.5 10l-3-6"), p("M9 13.5v3.5M12 13.5v3.5M15 13.5v3.5")],

  // Transaction exclue.
  exclue: [p("M4 4l16 16"), p("M10.6 6.1A8.7 8.7 0 0 1 12 6c5.5 0 9 6 9 6a15.6 15.6 0 0 1-2.7 3.4M6.6 6.6A15.4 15.4 0 0 0 3 12s3.5 6 9 6a8.7 8.7 0 0 0 5.4-1.6"), p("M9.9 9.9a3 3 0 0 0 4.2 4.2")],
  "virement-interne": [p("M4 8h15M15.5 4.5 19 8l-3.5 3.5"), p("M20 16H5M8.5 12.5 5 16l3.5 3.5")],

  // Transports auto.
  "accessoires-vehicule": [circle(12, 12, 8.5), circle(12, 12, 2), p("M3.6 10.5 10 12M14 12l6.4-1.5M12 14v6.5")],
  "assurance-auto": [p(shield), p("M9.2 12.3l.8-2a1 1 0 0 1 .9-.6h2.2a1 1 0 0 1 .9.6l.8 2"), rect(8.2, 12.3, 7.6, 3, 1)],
  "transports-carburant": [p("M4 21V5a2 2 0 0 1 2-2h6a2 2 0 0 1 2 2v16"), p("M3 21h12"), rect(6.5, 6, 5, 4, 0.5), p("M14 10h2a1.5 1.5 0 0 1 1.5 1.5V16a1.5 1.5 0 0 0 3 0V8L18 5.5")],
  "entretien-vehicule": [p("M13 11.2a4.5 4.5 0 0 1 5.4-6.4l-2.8 2.8.6 2.2 2.2.6 2.8-2.8a4.5 4.5 0 0 1-6.4 5.4l-7.3 7.3a1.6 1.6 0 0 1-2.3-2.3Z")],
  "location-vehicule": [p("M3 15.5V12l2.2-4.2A1.5 1.5 0 0 1 6.5 7h8a1.5 1.5 0 0 1 1.2.6L19 12h1.5a1 1 0 0 1 1 1v2.5"), circle(7, 16.5, 2), circle(17, 16.5, 2), p("M9 16.5h6M3 12h16")],
  peages: [rect(3.5, 3.5, 17, 17, 3), p("M9.5 17V7h3.5a3 3 0 0 1 0 6H9.5")],
  "taxi-vtc": [p("M10 6V3.5h4V6"), p("M5 13 6.4 9a2 2 0 0 1 1.9-1.4h7.4a2 2 0 0 1 1.9 1.4L19 13"), rect(3, 13, 18, 5, 1.5), p("M5.5 18v2M18.5 18v2")],
  "train-avions": [p("M12 2.5c.9 0 1.5.8 1.5 1.8V9l7 4.5v2l-7-2v4.3l2 1.7v1.5l-3.5-1-3.5 1v-1.5l2-1.7v-4.3l-7 2v-2l7-4.5V4.3c0-1 .6-1.8 1.5-1.8Z")],
  "transports-commun": [rect(5, 3, 14, 15, 2.5), p("M5 11h14"), dot(8.5, 14.5, 1), dot(15.5, 14.5, 1), p("M7.5 18v2.5M16.5 18v2.5"), p("M9.5 6h5")],
  velo: [circle(6, 16, 3.5), circle(18, 16, 3.5), p("M6 16l3.5-6.5h6.5L18 16M9.5 9.5 12 16l4-6.5M8 7h3M16 9.5 15 6.5h2")],
  "transports-autre": [p("M12 21s-7-6-7-11.5a7 7 0 0 1 14 0C19 15 12 21 12 21Z"), circle(12, 9.5, 2.5)],

  // Older categories that documents may still use.
  assurances: [p(shield), p("M8.8 12.2l2.2 2.2 4.3-4.3")],
  abonnements: [p("M19.5 10A8 8 0 0 0 5 6.5M4.5 14A8 8 0 0 0 19 17.5"), p("M5 2.5v4h4M19 21.5v-4h-4")],
};

/** The icon of any other id, such as the categories that the user creates. */
export const tagIcon: IconDrawing = [p("M4.5 12.2 12.2 4.5H19v6.8l-7.8 7.8-6.7-6.9Z"), dot(15.6, 8.2, 0.95)];
