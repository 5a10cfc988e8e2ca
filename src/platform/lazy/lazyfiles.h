#pragma once
// Where the libraries the program opens on first use come from (for the
// support information): the file each was loaded from, opening it if it is
// not open yet; null when the loader cannot say. Only where the libraries
// are opened on first use (Linux and the like); elsewhere they are linked.

const char *qxLibpqFile();
const char *qxLibzipFile();
