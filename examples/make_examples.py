#!/usr/bin/env python3
"""Writes the example settings files of this folder as Shift-JIS bytes.

Each file has a header line with the signature tail at bytes 2-15, the option
marks at bytes 1, 57, 70 and 71 and byte 181 "1" where the macro shows a
message during playback; then command lines whose bytes 16-21 hold the
command. The files are checked in; run this again only to change them.
"""
from pathlib import Path

HERE = Path(__file__).resolve().parent


def sjis(text: str) -> bytes:
    return text.encode("cp932")


def header(message_during_playback: bool) -> bytes:
    h = b"C" + sjis("lickweaverﾃﾞｰﾀ") + b" Ver9.00"
    h = h.ljust(56, b" ")            # bytes 1-56
    h += b")" + b"000000000000"       # byte 57, bytes 58-69
    h += b"11"                        # bytes 70 and 71
    h += b"0" * (180 - len(h))        # macro settings up to byte 180
    h += b"1" if message_during_playback else b"0"   # byte 181
    h += b"0" * (200 - len(h))
    assert len(h) == 200 and h[1:15] == sjis("lickweaverﾃﾞｰﾀ")
    return h


def command(number: int, name: str, *params: str) -> bytes:
    field = sjis(name)
    assert len(field) >= 6, name
    assert params, "a command line of 21 bytes has no command field"
    line = sjis(f"{number:04d},0000,0500,") + field + b"".join(b"," + sjis(p) for p in params)
    assert line[15:21] == field[:6]
    return line


PLAIN = [
    ("ｸﾘｯｸ  ", "L", "00320", "00240"),
    ("待　機", "1000"),
    ("入　力", "こんにちは"),
    ("ｷｰ操作", "ENTER"),
    ("待　機", "500"),
    ("ｸﾘｯｸ  ", "L", "00100", "00050"),
]
FEATURES = {
    "standby": ("ｽﾀﾝﾊﾞｲ", "0"),
    "hibernate": ("休　止", "0"),
    "url": ("ＵＲＬ", "http://example.com/"),
    "linkage": ("連携実行", "next.cwv"),
    "image": ("画認識", "button.png", "0", "10"),
}


def settings_file(message_during_playback=False, extra=()) -> bytes:
    commands = list(PLAIN) + list(extra)
    lines = [header(message_during_playback)]
    lines += [command(i + 1, *c) for i, c in enumerate(commands)]
    return b"".join(line + b"\r\n" for line in lines)


def main() -> None:
    files = {
        "demo.cwv": settings_file(),
        "demo_uac.cwvu": settings_file(),
        "notepop.cwv": settings_file(message_during_playback=True),
        "all_features.cwv": settings_file(True, FEATURES.values()),
    }
    for name, cmd in FEATURES.items():
        files[f"{name}.cwv"] = settings_file(extra=[cmd])
    for name, data in files.items():
        (HERE / name).write_bytes(data)
        print(f"{name}: {len(data)} bytes")


if __name__ == "__main__":
    main()
