// The book compression table: the 128 character groups that the dictionary codes
// 127 to 254 stand for, in code order. Books are encoded with exactly this table.
#include "book/dictionary.h"

namespace {
template <std::size_t N> constexpr DictionaryEntry entry(const char (&s)[N]) {
  static_assert(N >= 2 && N <= 6, "an entry holds 1 to 5 characters");
  DictionaryEntry e{static_cast<std::uint8_t>(N - 1), {}};
  for (std::size_t i = 0; i + 1 < N; ++i) e.chars[i] = static_cast<std::uint8_t>(s[i]);
  return e;
}
} // namespace

const DictionaryEntry Dictionary[DictionaryEntries] = {
    entry(" the "), // 127
    entry(" and "), // 128
    entry("ing "), // 129
    entry(" of "), // 130
    entry(" to "), // 131
    entry("tion"), // 132
    entry(" a "), // 133
    entry(" in "), // 134
    entry(" is "), // 135
    entry("the "), // 136
    entry("ed "), // 137
    entry("er "), // 138
    entry("es "), // 139
    entry(" that"), // 140
    entry(" for "), // 141
    entry("ent"), // 142
    entry(" wh"), // 143
    entry("e "), // 144
    entry("s "), // 145
    entry("d "), // 146
    entry("t "), // 147
    entry("y "), // 148
    entry("n "), // 149
    entry("r "), // 150
    entry("o "), // 151
    entry(", "), // 152
    entry(". "), // 153
    entry("th"), // 154
    entry("he"), // 155
    entry("in"), // 156
    entry("er"), // 157
    entry("an"), // 158
    entry("re"), // 159
    entry("on"), // 160
    entry("at"), // 161
    entry("en"), // 162
    entry("nd"), // 163
    entry("ti"), // 164
    entry("es"), // 165
    entry("or"), // 166
    entry("te"), // 167
    entry("of"), // 168
    entry("ed"), // 169
    entry("is"), // 170
    entry("it"), // 171
    entry("al"), // 172
    entry("ar"), // 173
    entry("st"), // 174
    entry("to"), // 175
    entry("nt"), // 176
    entry("ng"), // 177
    entry("se"), // 178
    entry("ha"), // 179
    entry("as"), // 180
    entry("ou"), // 181
    entry("io"), // 182
    entry("le"), // 183
    entry("ve"), // 184
    entry("co"), // 185
    entry("me"), // 186
    entry("de"), // 187
    entry("hi"), // 188
    entry("ri"), // 189
    entry("ro"), // 190
    entry("ic"), // 191
    entry("ne"), // 192
    entry("ea"), // 193
    entry("ra"), // 194
    entry("ce"), // 195
    entry("li"), // 196
    entry("ch"), // 197
    entry("ll"), // 198
    entry("be"), // 199
    entry("ma"), // 200
    entry("si"), // 201
    entry("om"), // 202
    entry("ur"), // 203
    entry("ca"), // 204
    entry("el"), // 205
    entry("ta"), // 206
    entry("la"), // 207
    entry("ns"), // 208
    entry("ge"), // 209
    entry("ly"), // 210
    entry("ei"), // 211
    entry("us"), // 212
    entry("ac"), // 213
    entry("ad"), // 214
    entry("ct"), // 215
    entry("di"), // 216
    entry("ec"), // 217
    entry("ho"), // 218
    entry("il"), // 219
    entry("lo"), // 220
    entry("no"), // 221
    entry("pe"), // 222
    entry("pr"), // 223
    entry("rt"), // 224
    entry("so"), // 225
    entry("tr"), // 226
    entry("ut"), // 227
    entry("wa"), // 228
    entry("wi"), // 229
    entry("ion"), // 230
    entry("ter"), // 231
    entry("her"), // 232
    entry("ere"), // 233
    entry("ate"), // 234
    entry("ver"), // 235
    entry("all"), // 236
    entry("ith"), // 237
    entry("ess"), // 238
    entry("ons"), // 239
    entry("ave"), // 240
    entry("our"), // 241
    entry("not"), // 242
    entry("ome"), // 243
    entry("ight"), // 244
    entry("ould"), // 245
    entry("ment"), // 246
    entry("were"), // 247
    entry("have"), // 248
    entry("with"), // 249
    entry("this"), // 250
    entry(" be "), // 251
    entry(" on "), // 252
    entry(" it "), // 253
    entry(" was"), // 254
};
