"""One measured run of the ISH memory benchmark: lists (or extracts) a text through ish32.so.
Usage: ish-memory.py list|extract <text> [<output folder>]"""
import ctypes
import os
import sys

lib = ctypes.CDLL(os.path.join(os.environ["BRSK_ARCHIVER_PATH"], "ish32.so"))
if sys.argv[1] == "list":
    buf = ctypes.create_string_buffer(32767)
    r = lib.IshFileList(sys.argv[2].encode(), buf, 32767)
else:
    r = lib.Ish(0, ('"%s" /f="%s/"' % (sys.argv[2], sys.argv[3])).encode())
print("answer", hex(r))
