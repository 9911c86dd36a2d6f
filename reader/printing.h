// Printing on an HP laser (PCL) or Epson dot-matrix (ESC/P) printer on LPT1.
#pragma once

void printRange();
