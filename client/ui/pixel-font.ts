// The pixel font of headings, buttons and labels: Press Start 2P (SIL Open Font License 1.1, shipped
// beside it as fonts/PressStart2P-OFL.txt), loaded from the page's own folder so it works from the
// desktop program's web root as from a web server. Until it loads, and if it never does, the styles
// fall back to monospace; a failure is logged once.

export function loadPixelFont(doc: Document, log: (message: string, error: unknown) => void = console.warn): void {
  const win = doc.defaultView;
  if (!win || typeof win.FontFace !== 'function' || !doc.fonts) return;
  const face = new win.FontFace('Press Start 2P', 'url(fonts/PressStart2P.woff)', { display: 'swap' });
  doc.fonts.add(face);
  face.load().catch((error: unknown) => log('[kelmarn] pixel font unavailable', error));
}
