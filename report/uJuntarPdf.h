#pragma once

// Joins PDF files written by QPdfWriter (one classic cross-reference table, no object
// streams, a flat page tree) into one: the objects of every part renumbered after those of
// the parts before, one page tree with all pages in order, the first part's document
// information and catalog, fresh subset tags on the embedded fonts. Anything else in a part
// raises ERelatorio rather than giving a broken file.

#include <QByteArray>

#include <vector>

QByteArray JuntarPdf(const std::vector<QByteArray>& APartes);
