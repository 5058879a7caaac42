#!/usr/bin/python3
"""Writes the lightning reader's fixture files into a folder, each with the values the HDF5
library itself reads back from it.

For every NAME.h5 (or NAME.nc) written, NAME.lat and NAME.lon hold the float32 values of
"flash_lat" and "flash_lon" as h5py reads them (little-endian); for the benchmark's files
NAME.needed holds the number of bytes of the structures that lead to them (superblock, object
headers, B-tree nodes, data).
Usage: glm_fixtures.py FOLDER [bench]
"""
import os
import struct
import subprocess
import sys

import h5py
import numpy as np

out = sys.argv[1]
bench = len(sys.argv) > 2 and sys.argv[2] == "bench"
os.makedirs(out, exist_ok=True)


def values(n, seed):
    rng = np.random.default_rng(seed)
    lat = rng.uniform(-60, 60, n).astype("<f4")
    lon = rng.uniform(-150, -10, n).astype("<f4")
    return lat, lon


def header_bytes(raw, addr):
    """The exact size of a version 2 object header's first chunk with its checksum."""
    flags = raw[addr + 5]
    at = 6 + (16 if flags & 0x20 else 0) + (4 if flags & 0x10 else 0)
    width = 1 << (flags & 3)
    size = int.from_bytes(raw[addr + at:addr + at + width], "little")
    return at + width + size + 4


def needed(path):
    with open(path, "rb") as f:
        raw = f.read()
    with h5py.File(path, "r") as f:
        total = 48 + header_bytes(raw, h5py.h5o.get_info(f.id).addr)
        for name in ("flash_lat", "flash_lon"):
            d = f[name]
            total += header_bytes(raw, h5py.h5o.get_info(d.id).addr)
            chunks = d.id.get_num_chunks() if d.chunks else 0
            if d.chunks:
                assert chunks <= 64, "one B-tree leaf assumed"
                total += 24 + chunks * 32 + 24
                total += sum(d.id.get_chunk_info(i).size for i in range(chunks))
            else:
                total += d.size * 4
    return total


def record(name, path):
    with h5py.File(path, "r") as f:
        for key, suffix in (("flash_lat", "lat"), ("flash_lon", "lon")):
            f[key][...].astype("<f4").tofile(os.path.join(out, name + "." + suffix))
    if bench:
        with open(os.path.join(out, name + ".needed"), "w") as f:
            f.write(str(needed(path)))


def write(name, n, libver="v108", extra_links=0, dtype="<f4", **options):
    path = os.path.join(out, name + ".h5")
    lat, lon = values(n, len(name))
    with h5py.File(path, "w", libver=libver) as f:
        a = f.create_dataset("flash_lat", data=lat.astype(dtype), **options)
        f.create_dataset("flash_lon", data=lon.astype(dtype), **options)
        # Many links make the root group keep its links in a fractal heap.
        for i in range(extra_links):
            f["event_energy_of_group_%04d" % i] = a
    if dtype == "<f4":
        record(name, path)


if bench:
    for n in (1000, 16384):
        write("bench%d" % n, n, chunks=(min(n, 4096),), shuffle=True, compression="gzip")
    sys.exit(0)

write("contiguous", 1000)
write("chunked", 1000, chunks=(300,))
write("gzip", 1000, chunks=(256,), compression="gzip")
write("shuffle_gzip", 1000, chunks=(256,), shuffle=True, compression="gzip")
write("fletcher_last", 1000, chunks=(256,), shuffle=True, compression="gzip", fletcher32=True)
write("two_levels", 1000, chunks=(10,))
write("empty", 0)
write("dense", 500, extra_links=40, chunks=(250,), compression="gzip")
write("dense_indirect", 500, extra_links=400, chunks=(250,), compression="gzip")
write("big_endian", 100, dtype=">f4")
write("latest", 1000, libver="latest", chunks=(300,), compression="gzip")

# netCDF-4 writes the checksum first: Fletcher-32, shuffle, deflate.
cdl = os.path.join(out, "fletcher_first.cdl")
n = 3000
lat, lon = values(n, 7)
with open(cdl, "w") as f:
    f.write("netcdf fletcher_first {\ndimensions:\n  number_of_flashes = %d ;\nvariables:\n" % n)
    for name in ("flash_lat", "flash_lon"):
        f.write("  float %s(number_of_flashes) ;\n" % name)
        f.write('    %s:_ChunkSizes = 1000 ;\n    %s:_Fletcher32 = "true" ;\n' % (name, name))
        f.write('    %s:_Shuffle = "true" ;\n    %s:_DeflateLevel = 4 ;\n' % (name, name))
    f.write("data:\n")
    for name, v in (("flash_lat", lat), ("flash_lon", lon)):
        f.write(" %s = %s ;\n" % (name, ", ".join(repr(float(x)) for x in v)))
    f.write("}\n")
nc = os.path.join(out, "fletcher_first.nc")
subprocess.run(["ncgen", "-k", "nc4", "-o", nc, cdl], check=True)
record("fletcher_first", nc)
