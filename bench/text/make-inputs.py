#!/usr/bin/env python3
# Writes the text benchmark's input files: KIND PATH BYTES, KIND one of
#   utf8   mixed UTF-8: accented words, about 8 % empty lines, now and then a line of
#          300,000 characters
#   sjis   Japanese and ASCII in Shift-JIS
#   utf16  the mixed text in UTF-16 (little endian, with a byte-order mark)
import random, sys

kind, path, target = sys.argv[1], sys.argv[2], int(sys.argv[3])
rnd = random.Random(13)
latin = "the quick brown fox jumps over a lazy dog café résumé naïve façade über Ærøskøbing déjà vu crème brûlée".split()
japanese = "日本語 の テキスト です これ は 文字 コード を 判定 する ため の 文章 漢字 ひらがな カタカナ 東京 大阪 ログ 行".split()
words = japanese + ["log", "line", "2026-12-31", "INFO", "WARN"] if kind == "sjis" else latin

def line():
    if rnd.random() < 0.08:
        return ""
    parts, size, want = [], 0, rnd.randint(20, 160)
    while size < want:
        w = rnd.choice(words) if rnd.random() > 0.05 else "\t"
        parts.append(w)
        size += len(w) + 1
    return " ".join(parts)

pool = [line() for _ in range(8192)]
long_line = "".join(rnd.choice(latin if kind != "sjis" else japanese) + " " for _ in range(60000))[:300000]
encoding = {"utf8": "utf-8", "sjis": "cp932", "utf16": "utf-16-le"}[kind]
block = "\n".join(pool) + "\n" + long_line + "\n"
data = block.encode(encoding)
with open(path, "wb") as f:
    written = 0
    if kind == "utf16":
        f.write(b"\xff\xfe")
        written = 2
    while written + len(data) <= target:
        f.write(data)
        written += len(data)
    rest = "\n".join(pool).encode(encoding)[: max(0, target - written)]
    if kind == "utf16":
        rest = rest[: len(rest) // 2 * 2]
    f.write(rest)
