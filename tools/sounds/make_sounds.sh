#!/usr/bin/env bash
# Makes the game's sounds with sox: five effects and the music loop, OGG Vorbis at 44.1 kHz.
#
#   tools/sounds/make_sounds.sh [output-folder]      (default: assets/Audio)
#
# Needs the Debian packages sox and libsox-fmt-all. Every sox call runs with -R, so the same
# script makes the same files.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
out=${1:-"$here/../../assets/Audio"}
mkdir -p "$out"
out=$(cd "$out" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

readonly RATE=44100
# Vorbis quality: enough for soft synth tones, small files.
readonly QUALITY=3

if ! sox -h 2>/dev/null | grep -q 'AUDIO FILE FORMATS:.* vorbis'; then
    echo "sox cannot write OGG Vorbis: apt-get install -y sox libsox-fmt-all" >&2
    exit 1
fi

gen() { sox -R -r "$RATE" -c 1 -n "$@"; }
mono2() { sox -R -r "$RATE" -c 2 -n "$@"; }

# Frequency of a MIDI note number.
hz() { awk -v n="$1" 'BEGIN { printf "%.3f", 440 * 2 ^ ((n - 69) / 12) }'; }

# A struck bell-like tone: a sine and a quiet octave that die away quickly.
# bell <file> <seconds> <hz> <gain dB>
bell() {
    local f2
    f2=$(awk -v f="$3" 'BEGIN { printf "%.3f", f * 2 }')
    mono2 "$1" synth "$2" sine "$3" sine "$f2" remix 1v0.8,2v0.2 \
        fade q 0.003 "$2" "$(awk -v d="$2" 'BEGIN { print d * 0.92 }')" gain "$4"
}

# A short pluck that ends in silence, so notes can be laid end to end.
# pluck <file> <seconds> <hz> <gain dB>
pluck() {
    gen "$1" synth "$2" pluck "$3" lowpass 2500 fade q 0.004 "$2" 0.03 gain "$4"
}

# Lays a file into a longer one at an offset in seconds.
# at <file> <offset> <out>
at() { sox -R "$1" "$3" pad "$2"; }

# Mixes files with headroom, then brings the level to the given peak.
# mix <out> <peak dB> <files...>
mix() {
    local target=$1 peak=$2
    shift 2
    local args=()
    for f in "$@"; do args+=(-v 0.3 "$f"); done
    if (($# == 1)); then
        sox -R "$1" "$tmp/mixed.wav"
    else
        sox -R -m "${args[@]}" "$tmp/mixed.wav"
    fi
    sox -R "$tmp/mixed.wav" "$target" gain -n "$peak"
}

encode() { sox -R "$1" -r "$RATE" -C "$QUALITY" "$out/$2.ogg"; }

# click: a soft pop, 60 ms.
gen "$tmp/click.wav" synth 0.06 sine 1400:380 fade q 0.002 0.06 0.05 lowpass 4000
mix "$tmp/click_n.wav" -6 "$tmp/click.wav"
encode "$tmp/click_n.wav" click

# gen_coin: a light two-note tick, 150 ms, quiet enough to hear every few seconds.
bell "$tmp/c1.wav" 0.05 1975.5 0
bell "$tmp/c2.wav" 0.11 2637.0 0
at "$tmp/c2.wav" 0.04 "$tmp/c2p.wav"
mix "$tmp/gen_coin.wav" -10 "$tmp/c1.wav" "$tmp/c2p.wav"
encode "$tmp/gen_coin.wav" gen_coin

# add_coin: a shower of coin ticks, about 0.8 s.
shower=()
i=0
for hit in "0.00 2637" "0.07 3136" "0.13 2349" "0.20 3520" "0.26 2794" "0.33 3951" \
    "0.40 2637" "0.47 3322" "0.55 2960" "0.64 3729"; do
    read -r t f <<<"$hit"
    bell "$tmp/s$i.wav" 0.14 "$f" 0
    at "$tmp/s$i.wav" "$t" "$tmp/sp$i.wav"
    shower+=("$tmp/sp$i.wav")
    i=$((i + 1))
done
mix "$tmp/add_coin.wav" -5 "${shower[@]}"
encode "$tmp/add_coin.wav" add_coin

# synthesis: a bright rising bloop with a sparkle on top, 300 ms.
mono2 "$tmp/bloop.wav" synth 0.24 sine 330:990 sine 660:1980 remix 1v0.85,2v0.15 \
    fade q 0.005 0.24 0.08
bell "$tmp/sp1.wav" 0.12 2093.0 -4
bell "$tmp/sp2.wav" 0.12 3136.0 -7
at "$tmp/sp1.wav" 0.17 "$tmp/sp1p.wav"
at "$tmp/sp2.wav" 0.18 "$tmp/sp2p.wav"
mix "$tmp/synthesis.wav" -3 "$tmp/bloop.wav" "$tmp/sp1p.wav" "$tmp/sp2p.wav"
encode "$tmp/synthesis.wav" synthesis

# welcome_back: a rising arpeggio that lands on a ringing major chord, 1.5 s.
jingle=()
i=0
for hit in "0.00 72" "0.11 76" "0.22 79" "0.33 84"; do
    read -r t n <<<"$hit"
    bell "$tmp/j$i.wav" 0.3 "$(hz "$n")" 0
    at "$tmp/j$i.wav" "$t" "$tmp/jp$i.wav"
    jingle+=("$tmp/jp$i.wav")
    i=$((i + 1))
done
for n in 84 88 91 96; do
    bell "$tmp/k$n.wav" 1.05 "$(hz "$n")" -3
    at "$tmp/k$n.wav" 0.45 "$tmp/kp$n.wav"
    jingle+=("$tmp/kp$n.wav")
done
mix "$tmp/jingle_dry.wav" -2 "${jingle[@]}"
# -V1: sox cannot know the length after reverb and warns about the trim that follows.
sox -R -V1 "$tmp/jingle_dry.wav" "$tmp/welcome_back.wav" gain -6 reverb 30 50 60 trim 0 1.5 \
    fade q 0 1.5 0.2 gain -n -2
encode "$tmp/welcome_back.wav" welcome_back

# bgm: eight bars in C major at 100 beats a minute (19.2 s), a melody over plucked chords,
# a soft bass and a light tick. Every note ends in silence before the next, so the parts can
# be laid end to end; the reverb is run over three copies and the middle one is kept, so its
# tail wraps around and the loop joins without a seam.
readonly EIGHTH=0.3
readonly BARS=8
chords=(C G Am F C G F C)
declare -A ROOT=([C]=48 [G]=43 [Am]=45 [F]=41)
declare -A ARP=([C]="60 64 67 72" [G]="59 62 67 71" [Am]="57 60 64 69" [F]="57 60 65 69")
# The tune: MIDI note and length in eighths; 0 is a rest.
melody=(
    76 2 79 2 84 2 79 2
    74 2 71 2 74 3 79 1
    76 2 72 2 69 2 72 2
    77 3 76 1 74 2 72 2
    76 2 79 2 84 3 83 1
    81 2 79 2 74 4
    77 2 81 2 79 2 77 2
    76 2 74 2 72 4
)

seconds() { awk -v e="$1" -v s="$EIGHTH" 'BEGIN { printf "%.4f", e * s }'; }

# Melody.
parts=()
for ((i = 0; i < ${#melody[@]}; i += 2)); do
    n=${melody[i]}
    d=$(seconds "${melody[i + 1]}")
    f="$tmp/m$i.wav"
    if ((n == 0)); then gen "$f" trim 0 "$d"; else bell "$f" "$d" "$(hz "$n")" 0; fi
    parts+=("$f")
done
sox -R "${parts[@]}" "$tmp/melody.wav"

# Plucked chord arpeggios, eight eighths a bar.
parts=()
pattern=(0 1 2 3 2 1 2 1)
for ((b = 0; b < BARS; b++)); do
    read -r -a tones <<<"${ARP[${chords[b]}]}"
    for ((e = 0; e < 8; e++)); do
        f="$tmp/a${b}_$e.wav"
        pluck "$f" "$EIGHTH" "$(hz "${tones[pattern[e]]}")" 0
        parts+=("$f")
    done
done
sox -R "${parts[@]}" "$tmp/arps.wav"

# Bass on the first and third beat of every bar.
parts=()
for ((b = 0; b < BARS; b++)); do
    root=${ROOT[${chords[b]}]}
    for step in 0 7; do
        f="$tmp/b${b}_$step.wav"
        mono2 "$f" synth "$(seconds 4)" sine "$(hz "$((root + step))")" \
            triangle "$(hz "$((root + step))")" remix 1v0.7,2v0.3 \
            fade q 0.01 "$(seconds 4)" "$(seconds 3)"
        parts+=("$f")
    done
done
sox -R "${parts[@]}" "$tmp/bass.wav"

# A soft tick on every off-beat.
gen "$tmp/tick.wav" synth 0.04 whitenoise gain -6 highpass 6000 fade q 0.001 0.04 0.035
gen "$tmp/gap.wav" trim 0 "$EIGHTH"
sox -R "$tmp/tick.wav" "$tmp/tick_pad.wav" pad 0 "$(awk -v s="$EIGHTH" 'BEGIN { print s - 0.04 }')"
parts=()
for ((e = 0; e < BARS * 4; e++)); do parts+=("$tmp/gap.wav" "$tmp/tick_pad.wav"); done
sox -R "${parts[@]}" "$tmp/ticks.wav"

sox -R -m -v 0.25 "$tmp/melody.wav" -v 0.21 "$tmp/arps.wav" -v 0.28 "$tmp/bass.wav" \
    -v 0.03 "$tmp/ticks.wav" "$tmp/loop_dry.wav"
loop_len=$(soxi -D "$tmp/loop_dry.wav")
sox -R "$tmp/loop_dry.wav" "$tmp/loop_dry.wav" "$tmp/loop_dry.wav" "$tmp/loop3.wav"
sox -R -V1 "$tmp/loop3.wav" "$tmp/loop_wet.wav" gain -3 lowpass 9000 reverb 35 50 70 trim "$loop_len" "$loop_len"
# Quiet: music sits under the effects.
sox -R "$tmp/loop_wet.wav" "$tmp/bgm.wav" gain -n -9
encode "$tmp/bgm.wav" bgm

for name in click gen_coin add_coin synthesis welcome_back bgm; do
    printf '%s/%s.ogg %ss\n' "$out" "$name" "$(soxi -D "$out/$name.ogg")"
done
