#!/usr/bin/env python3
"""Decodes an animated GIF or PNG with Pillow: each frame as the viewer shows it, written
as DIR/frame-NNNN.png, and its duration in milliseconds, one line each on standard output;
then 'loop N' (0: forever)."""
import sys

from PIL import Image

image = Image.open(sys.argv[1])
for index in range(image.n_frames):
    image.seek(index)
    image.convert("RGB").save(f"{sys.argv[2]}/frame-{index:04d}.png")
    print(round(image.info.get("duration", 0)))
print("loop", image.info.get("loop", "none"))
