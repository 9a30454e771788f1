<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja_JP">
<context>
    <name>Check</name>
    <message>
        <source>olvenna-check: unknown option &quot;%1&quot;</source>
        <translation>olvenna-check: 不明なオプション「%1」</translation>
    </message>
    <message>
        <source>olvenna-check: one folder at a time</source>
        <translation>olvenna-check: フォルダーは 1 つだけ指定できます</translation>
    </message>
    <message>
        <source>usage: olvenna-check [-q] [FOLDER]
</source>
        <translation>使い方: olvenna-check [-q] [フォルダー]
</translation>
    </message>
    <message>
        <source>usage: olvenna-check [-q] [FOLDER]

Checks a game folder (&quot;txt&quot;, &quot;img&quot; and &quot;bgm.wav&quot;) the way the game reads it, and
prints one line a finding, as PATH:LINE:COLUMN: SEVERITY: MESSAGE, then a summary.
FOLDER is by default the folder that holds this program. The folder is only read.

  error    the game stops with a fatal error (a missing or unreadable file, a pipe or
           device in place of one, a picture that does not decode, a line over 1 MiB,
           a correct-action number outside 0 to 255); a missing file is told with the
           files beside it that look meant for it, and the command that puts each in place
  warning  the game plays on, but not as meant (a scene that shows less than its file
           holds, invalid code page 932 bytes, lone LF line ends, lines wider than a
           text row, a battle&apos;s first line that is not 0, 1 or 2, distorted pictures,
           a bgm.wav that the game plays silent)
  note     worth knowing (names in another letter case, what each battle&apos;s first line
           gives, text after the end marker, picture sizes, the music&apos;s format, the files
           the game never reads)

  -q, --quiet  print only the errors and warnings
  -h, --help   show this help and exit
  --version    show the version and exit

The folder&apos;s format, and how to convert a text saved on Linux: man 5 olvenna-folder.

Exit status: 0 when the game plays the folder without a fatal error, 1 when it stops
with one, 2 when the folder could not be checked or the command line is wrong.
</source>
        <translation>使い方: olvenna-check [-q] [フォルダー]

ゲームフォルダー（&quot;txt&quot;、&quot;img&quot;、&quot;bgm.wav&quot;）をゲームと同じように読んで調べ、見つかった
ことを 1 行に 1 つずつ「パス:行:桁: 重大度: メッセージ」の形で書き、最後にまとめを書きます。
フォルダーを省くと、このプログラムのあるフォルダーを調べます。フォルダーは読むだけです。

  error    ゲームが致命的エラーで止まります（ファイルがない・読めない、ファイルの代わりに
           パイプやデバイスがある、画像を展開できない、1 MiB を超える行、正解の番号が
           0～255 の範囲外）。ないファイルについては、そのつもりらしい横のファイルと、
           それぞれを所定の場所に置くコマンドも示します
  warning  ゲームは進みますが、意図どおりにはなりません（ファイルの中身より表示が少ない
           シーン、コードページ 932 として不正なバイト、CR のない改行、文章の行より広い
           行、0・1・2 のどれでもない戦闘の 1 行目、ゆがむ画像、ゲームが音楽なしで進む
           bgm.wav）
  note     知っておくとよいこと（大文字・小文字の違う名前、各戦闘の 1 行目の意味、
           終わりの印より後の文章、画像の大きさ、音楽の形式、ゲームが読まない
           ファイル）

  -q, --quiet  エラーと警告だけを書きます
  -h, --help   このヘルプを表示して終わります
  --version    バージョンを表示して終わります

フォルダーの形式と、Linux で保存した文章の変換のしかた: man 5 olvenna-folder

終了ステータス: 致命的エラーなしで遊べるとき 0、致命的エラーで止まるとき 1、
フォルダーを調べられないときやコマンドラインが正しくないとき 2。
</translation>
    </message>
</context>
<context>
    <name>Checker</name>
    <message>
        <source>%1 (the game plays on)</source>
        <translation>%1（ゲームは続きます）</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <translation>%1。%2</translation>
    </message>
    <message>
        <source>the game cannot choose and stops with a fatal error</source>
        <translation>どれを読むか決められず、ゲームは致命的エラーで止まります</translation>
    </message>
    <message>
        <source>the game cannot choose and plays without music</source>
        <translation>どれを読むか決められず、ゲームは音楽なしで進みます</translation>
    </message>
    <message>
        <source>named in another letter case than &quot;%1&quot;, which the game accepts</source>
        <translation>「%1」と大文字・小文字が違いますが、ゲームは読み込みます</translation>
    </message>
    <message>
        <source>never read: the game reads %1, whose name differs only in letter case</source>
        <translation>読み込まれません: ゲームは大文字・小文字だけが違う %1 を読みます</translation>
    </message>
    <message>
        <source>the folder is missing: the game stops with a fatal error at the first scene</source>
        <translation>フォルダーがありません: 最初のシーンでゲームは致命的エラーで止まります</translation>
    </message>
    <message>
        <source>missing: the game stops with a fatal error when it loads the scene &quot;%1&quot;</source>
        <translation>ありません: シーン「%1」を読み込むときにゲームは致命的エラーで止まります</translation>
    </message>
    <message>
        <source>cannot load the picture (not enough memory); </source>
        <translation>読み込めません（メモリが足りません）。</translation>
    </message>
    <message>
        <source>the decoder reports: %1</source>
        <translation>デコーダーの報告: %1</translation>
    </message>
    <message>
        <source>the game stops with a fatal error when it loads this scene</source>
        <translation>このシーンを読み込むときにゲームは致命的エラーで止まります</translation>
    </message>
    <message>
        <source>missing: the game plays without music</source>
        <translation>ありません: ゲームは音楽なしで進みます</translation>
    </message>
    <message>
        <source>cannot open the file (%1): the game plays without music</source>
        <translation>ファイルを開けません（%1）: ゲームは音楽なしで進みます</translation>
    </message>
    <message>
        <source>not a regular file: the game plays without music</source>
        <translation>通常のファイルではありません: ゲームは音楽なしで進みます</translation>
    </message>
    <message>
        <source>the game cannot play it: %1; it plays without music</source>
        <translation>再生できません: %1。ゲームは音楽なしで進みます</translation>
    </message>
    <message>
        <source>%1, %2 Hz, %3, %4 seconds long</source>
        <translation>%1、%2 Hz、%3、長さ %4 秒</translation>
    </message>
    <message>
        <source>1 channel (mono)</source>
        <translation>1 チャンネル（モノラル）</translation>
    </message>
    <message>
        <source>2 channels (stereo)</source>
        <translation>2 チャンネル（ステレオ）</translation>
    </message>
    <message>
        <source>%1 channel</source>
        <translation>%1 チャンネル</translation>
    </message>
    <message>
        <source>%1 channels</source>
        <translation>%1 チャンネル</translation>
    </message>
    <message>
        <source>%1; the game stops the music where it fails: %2; it then plays without music</source>
        <translation>%1。失敗した所で音楽が止まります: %2。その後は音楽なしで進みます</translation>
    </message>
    <message>
        <source>%1; %2; the game plays it once, then without music</source>
        <translation>%1。%2。1 回だけ再生し、その後は音楽なしで進みます</translation>
    </message>
    <message>
        <source>%1; the game plays it in a loop</source>
        <translation>%1。繰り返し再生されます</translation>
    </message>
    <message>
        <source>the game stops with a fatal error when the scene&apos;s text reaches it</source>
        <translation>シーンの文章がここまで来るとゲームは致命的エラーで止まります</translation>
    </message>
    <message>
        <source>past its first %1 MiB, its lines are read only for what stops the game</source>
        <translation>最初の %1 MiB より後の行は、ゲームを止める問題だけを調べます</translation>
    </message>
    <message>
        <source>the file is empty: the game finds no correct-action line and stops with a fatal error when it loads this scene</source>
        <translation>ファイルが空です: 正解の行がないため、このシーンを読み込むときにゲームは致命的エラーで止まります</translation>
    </message>
    <message>
        <source>the file is empty: the scene shows no text</source>
        <translation>ファイルが空です: シーンに文章は表示されません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not the end marker: only &quot;%2&quot; in lower case ends a scene, so the game shows this line</source>
        <translation>「%1」は終わりの印ではありません: シーンを終えるのは小文字の「%2」だけなので、この行は表示されます</translation>
    </message>
    <message>
        <source>not valid code page 932 (byte 0x%1): the game shows %2 (U+FFFD) in its place</source>
        <translation>コードページ 932 として不正なバイトです（0x%1）: ゲームは代わりに %2（U+FFFD）を表示します</translation>
    </message>
    <message>
        <source>; %1 on this line</source>
        <translation>。この行に%1あります</translation>
    </message>
    <message>
        <source>%1 such place</source>
        <translation>同様の箇所が %1 か所</translation>
    </message>
    <message>
        <source>%1 such places</source>
        <translation>同様の箇所が %1 か所</translation>
    </message>
    <message>
        <source>a line feed without a carriage return: the game ends lines only at CR or CR LF, so it reads the whole file as one line; save it with CR LF (Windows) line ends</source>
        <translation>CR のない改行（LF）です: ゲームは CR か CR LF でしか行を区切らないため、ファイル全体を 1 行として読みます。CR LF（Windows）の改行で保存してください</translation>
    </message>
    <message>
        <source>a line feed without a carriage return: the game ends lines only at CR or CR LF, so it reads lines %1 to %2 as one line; end them with CR LF</source>
        <translation>CR のない改行（LF）です: ゲームは CR か CR LF でしか行を区切らないため、%1～%2 行目を 1 行として読みます。CR LF で区切ってください</translation>
    </message>
    <message>
        <source>the correct-action line: the game reads %1</source>
        <translation>正解の行: ゲームは %1 と読みます</translation>
    </message>
    <message>
        <source>, outside 0 to 255 after rounding: it stops with an overflow when it loads this scene</source>
        <translation>。丸めると 0～255 の範囲外なので、このシーンを読み込むときにオーバーフローで止まります</translation>
    </message>
    <message>
        <source>, rounded to %1</source>
        <translation>（%1 に丸めます）</translation>
    </message>
    <message>
        <source>: &quot;%1&quot; earns the bonus in this battle</source>
        <translation>。この戦闘では「%1」でボーナスが得られます</translation>
    </message>
    <message>
        <source>: no action earns the bonus in this battle (0 is %1, 1 is %2, 2 is %3)</source>
        <translation>。この戦闘ではどの行動でもボーナスは得られません（0 は %1、1 は %2、2 は %3）</translation>
    </message>
    <message>
        <source>%1 pixels wide in the default font, wider than the %2-pixel text row: the game cuts off both ends, on every screen (its text grows with its rows)</source>
        <translation>標準のフォントで幅 %1 ピクセルあり、%2 ピクセルの文章の行に収まりません: どの画面でも両端が切れます（文字は行に合わせて大きくなります）</translation>
    </message>
    <message>
        <source>%1 after the end marker on line %2: never shown</source>
        <translation>%2 行目の終わりの印より後に %1: 表示されません</translation>
    </message>
    <message>
        <source>%1 line</source>
        <translation>%1 行</translation>
    </message>
    <message>
        <source>%1 lines</source>
        <translation>%1 行</translation>
    </message>
    <message>
        <source>lines with invalid bytes</source>
        <translation>不正なバイトのある行</translation>
    </message>
    <message>
        <source>lines with lone line feeds</source>
        <translation>CR のない改行がある行</translation>
    </message>
    <message>
        <source>lines too wide</source>
        <translation>幅が広すぎる行</translation>
    </message>
    <message>
        <source>%1 more %2 are not listed</source>
        <translation>ほかにも%2が %1 行あります（一覧には載せていません）</translation>
    </message>
    <message>
        <source>%1: %2, %3, %4: %5</source>
        <translation>%1: %2、%3、%4: %5</translation>
    </message>
    <message>
        <source>%1 error</source>
        <translation>エラー %1 件</translation>
    </message>
    <message>
        <source>%1 errors</source>
        <translation>エラー %1 件</translation>
    </message>
    <message>
        <source>%1 warning</source>
        <translation>警告 %1 件</translation>
    </message>
    <message>
        <source>%1 warnings</source>
        <translation>警告 %1 件</translation>
    </message>
    <message>
        <source>%1 note</source>
        <translation>注記 %1 件</translation>
    </message>
    <message>
        <source>%1 notes</source>
        <translation>注記 %1 件</translation>
    </message>
    <message>
        <source>the game will stop with a fatal error</source>
        <translation>ゲームは致命的エラーで止まります</translation>
    </message>
    <message>
        <source>the game plays it without a fatal error</source>
        <translation>ゲームは致命的エラーなしで遊べます</translation>
    </message>
    <message>
        <source>%1: no such folder</source>
        <translation>%1: フォルダーがありません</translation>
    </message>
    <message>
        <source>%1: not a folder</source>
        <translation>%1: フォルダーではありません</translation>
    </message>
    <message>
        <source>%1: not enough memory to check the folder</source>
        <translation>%1: フォルダーを調べるためのメモリが足りません</translation>
    </message>
    <message>
        <source>%1 (%2): shorter than 0.1 s, it repeats more than ten times a second; the game plays it in a loop</source>
        <translation>%1（%2）。0.1 秒より短く、1 秒に 10 回以上繰り返されます。繰り返し再生されます</translation>
    </message>
    <message>
        <source>%1 frame</source>
        <translation>%1 フレーム</translation>
    </message>
    <message>
        <source>%1 frames</source>
        <translation>%1 フレーム</translation>
    </message>
    <message>
        <source>each keeps its shape</source>
        <translation>どれも形は変わりません</translation>
    </message>
    <message>
        <source>it keeps its shape</source>
        <translation>形は変わりません</translation>
    </message>
    <message>
        <source>each shows %1 times as tall as it is</source>
        <translation>どれも実際の %1 倍縦長に表示されます</translation>
    </message>
    <message>
        <source>it shows %1 times as tall as it is</source>
        <translation>実際の %1 倍縦長に表示されます</translation>
    </message>
    <message>
        <source>each shows %1 times as wide as it is</source>
        <translation>どれも実際の %1 倍横長に表示されます</translation>
    </message>
    <message>
        <source>it shows %1 times as wide as it is</source>
        <translation>実際の %1 倍横長に表示されます</translation>
    </message>
    <message>
        <source>%1 × %2 pixels, stretched over the scene area, which is about square: %3</source>
        <translation>%1 × %2 ピクセル。ほぼ正方形のシーン領域いっぱいに引き伸ばされます: %3</translation>
    </message>
    <message>
        <source>%1; a picture about as wide as it is tall shows without distortion</source>
        <translation>%1。縦と横がほぼ同じ長さの画像ならゆがみません</translation>
    </message>
    <message>
        <source>all the pictures are %1</source>
        <translation>画像はすべて %1</translation>
    </message>
    <message>
        <source>%1 pictures (%2) are %3</source>
        <translation>%1 枚の画像（%2）は %3</translation>
    </message>
    <message>
        <source>the correct-action line is empty: the game reads %1</source>
        <translation>正解の行が空です: ゲームは %1 と読みます</translation>
    </message>
    <message>
        <source>the correct-action line &quot;%1&quot; is not a plain number: the game reads %2</source>
        <translation>正解の行「%1」は数だけの行ではありません: ゲームは %2 と読みます</translation>
    </message>
    <message>
        <source>it was saved as UTF-8 with LF line ends</source>
        <translation>UTF-8 と LF の改行で保存されているため</translation>
    </message>
    <message>
        <source>its lines end with LF alone</source>
        <translation>行が LF だけで終わっているため</translation>
    </message>
    <message>
        <source>to fix it, end its lines with CR LF: sed -i &apos;s/\r*$/\r/&apos; %1</source>
        <translation>直すには改行を CR LF にしてください: sed -i &apos;s/\r*$/\r/&apos; %1</translation>
    </message>
    <message>
        <source>the whole file</source>
        <translation>ファイル全体</translation>
    </message>
    <message>
        <source>lines %1 to %2</source>
        <translation>%1～%2 行目</translation>
    </message>
    <message>
        <source>the whole file is the battle&apos;s first line, which the game reads for the correct action and never shows: the scene shows no text, since %1; %2</source>
        <translation>ファイル全体が戦闘の 1 行目になっています。ゲームはこの行を正解として読むだけで、表示しません: %1、シーンに文章は表示されません。%2</translation>
    </message>
    <message>
        <source>the scene shows the whole file as one line, on one row, since %1; %2</source>
        <translation>%1、シーンはファイル全体を 1 行として、1 つの行に表示します。%2</translation>
    </message>
    <message>
        <source>the game reads %1 as one line, since %2, and the end marker on it ends the scene before anything shows; %3</source>
        <translation>%2、ゲームは%1を 1 行として読み、その行にある終わりの印で、何も表示しないうちにシーンが終わります。%3</translation>
    </message>
    <message>
        <source>the end marker stands within its first line with text, and none of that line is shown; put the marker on a line of its own</source>
        <translation>文章のある最初の行の中に終わりの印があり、その行は表示されません。終わりの印は単独の行に書いてください</translation>
    </message>
    <message>
        <source>the end marker on line %1 ends it before any line with text</source>
        <translation>%1 行目の終わりの印で、文章のある行より前にシーンが終わります</translation>
    </message>
    <message>
        <source>the file holds nothing after the correct-action line</source>
        <translation>ファイルには正解の行のほかに何もありません</translation>
    </message>
    <message>
        <source>its lines are blank</source>
        <translation>どの行も空白です</translation>
    </message>
    <message>
        <source>the scene shows no text: %1</source>
        <translation>シーンに文章は表示されません: %1</translation>
    </message>
    <message>
        <source>the end marker stands within other text: the scene shows only the %1 before this line, and none of this one</source>
        <translation>終わりの印がほかの文章の中にあります: シーンに表示されるのはこの行より前の%1だけで、この行は表示されません</translation>
    </message>
    <message>
        <source>%1 line with text</source>
        <translation>文章のある %1 行</translation>
    </message>
    <message>
        <source>%1 lines with text</source>
        <translation>文章のある %1 行</translation>
    </message>
    <message>
        <source>; the game reads %1 as one line, since %2; %3</source>
        <translation>。%2、ゲームは%1を 1 行として読みます。%3</translation>
    </message>
    <message>
        <source>; put the marker on a line of its own to show the text before it</source>
        <translation>。その前の文章を表示するには、終わりの印を単独の行に書いてください</translation>
    </message>
    <message>
        <source>JPEG, GIF, BMP and ICO</source>
        <translation>JPEG、GIF、BMP、ICO</translation>
    </message>
    <message>
        <source>%1 lies there under another name</source>
        <translation>%1 が別の名前で置いてあります</translation>
    </message>
    <message>
        <source>%1 lies there, perhaps meant for it</source>
        <translation>%1 が置いてあり、このファイルのつもりかもしれません</translation>
    </message>
    <message>
        <source>, a picture of a kind the game does not read (%1; it reads %2): convert it: %3</source>
        <translation>。ゲームが読まない種類の画像です（%1。読むのは %2）。変換してください: %3</translation>
    </message>
    <message>
        <source>: rename it: mv %1 %2</source>
        <translation>。名前を変えてください: mv %1 %2</translation>
    </message>
    <message>
        <source> and %1 more</source>
        <translation> ほか %1 個</translation>
    </message>
    <message>
        <source>the game never reads %1 here: %2</source>
        <translation>ここにある %1 をゲームは読みません: %2</translation>
    </message>
    <message>
        <source>%1 entry</source>
        <translation>%1 個の項目</translation>
    </message>
    <message>
        <source>%1 entries</source>
        <translation>%1 個の項目</translation>
    </message>
    <message>
        <source>; the game reads %1 pictures: convert it: %2</source>
        <translation>。ゲームが読む画像は %1 です。変換してください: %2</translation>
    </message>
    <message>
        <source>to fix it, %1</source>
        <translation>直すには%1</translation>
    </message>
    <message>
        <source>convert it: iconv -f UTF-8 -t CP932 %1 &gt; %2 &amp;&amp; sed -i &apos;s/\r*$/\r/&apos; %2 &amp;&amp; mv %2 %1 (it stays as it is when iconv meets a character that code page 932 lacks); or save it so in vim, :set fileencoding=cp932 fileformat=dos then :w, or in Emacs, C-x RET f japanese-cp932-dos RET then C-x C-s</source>
        <translation>変換してください: iconv -f UTF-8 -t CP932 %1 &gt; %2 &amp;&amp; sed -i &apos;s/\r*$/\r/&apos; %2 &amp;&amp; mv %2 %1（iconv がコードページ 932 にない文字で止まったときは、元のファイルはそのまま残ります）。または、vim では :set fileencoding=cp932 fileformat=dos としてから :w、Emacs では C-x RET f japanese-cp932-dos RET としてから C-x C-s で保存します</translation>
    </message>
    <message>
        <source>the file looks like UTF-8 text, but the game reads code page 932 (Shift JIS) and shows other characters; to fix it, %1</source>
        <translation>UTF-8 の文章のようですが、ゲームはコードページ 932（シフト JIS）として読むため、別の文字が表示されます。直すには%1</translation>
    </message>
    <message>
        <source>; %1 about it, which may follow from this, left out until then</source>
        <translation>。このファイルについてのほかの %1は、これが原因かもしれないため、直すまで省きます</translation>
    </message>
    <message>
        <source>%1 more finding</source>
        <translation>%1 件の指摘</translation>
    </message>
    <message>
        <source>%1 more findings</source>
        <translation>%1 件の指摘</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>one --scene at a time</source>
        <translation>--scene は 1 つだけ指定できます</translation>
    </message>
    <message>
        <source>no scene is named &quot;%1&quot;: the scenes are %2</source>
        <translation>「%1」という名前のシーンはありません。シーンは %2 です</translation>
    </message>
    <message>
        <source>one folder at a time: &quot;%1&quot; is one too many</source>
        <translation>フォルダーは 1 つだけ指定できます（「%1」は余分です）</translation>
    </message>
    <message>
        <source>the folder&apos;s name is empty</source>
        <translation>フォルダー名が空です</translation>
    </message>
    <message>
        <source>%1: not a folder</source>
        <translation>%1 はフォルダーではありません</translation>
    </message>
    <message>
        <source>%1: the current folder cannot be read: %2</source>
        <translation>%1: 現在のフォルダーを読み取れません（%2）</translation>
    </message>
    <message>
        <source>usage: olvenna [--volume N] [--mute] [--watch] [--scene NAME] [FOLDER]
</source>
        <translation>使い方: olvenna [--volume N] [--mute] [--watch] [--scene 名前] [フォルダー]
</translation>
    </message>
    <message>
        <source>one --volume at a time</source>
        <translation>--volume は一度に一つだけです</translation>
    </message>
    <message>
        <source>--volume takes a whole number from 0 to 100, not &quot;%1&quot;</source>
        <translation>--volume には 0～100 の整数を指定します（「%1」ではなく）</translation>
    </message>
    <message>
        <source>usage: olvenna [--volume N] [--mute] [--watch] [--scene NAME] [FOLDER]

Plays the game folder FOLDER (&quot;txt&quot;, &quot;img&quot; and &quot;bgm.wav&quot;); without it, the folder
that holds the program. The folder is only read. Its format: man 5 olvenna-folder.

  --volume N    the music&apos;s level for this run, 0 (silent) to 100 (the file&apos;s)
  --mute        start with the music muted (M brings it back)
  --scene NAME  start at scene NAME, as a run that reached it in play: opn, 0 to 5,
                0_ to 5_, badend or end; both gauges are full
  --watch       for authors: when the text or picture of the scene on screen, or
                bgm.wav, changes on disk, the scene loads again
  -h, --help    show this help and exit
  --version     show the version and exit

Keys: Space or Enter shows the next line, and once the last line shows it advances;
N advances at any time, S opens the text speed; in a battle 1, 2 and 3 are the three
actions in their order on screen, and the arrow keys with Enter choose among them;
Tab and Shift+Tab move among the buttons, Escape leaves them; F11 is full screen.
M turns the music off and on, - and + (or 9 and 0) make it softer and louder;
Page Up and Page Down (or the wheel) look back at the scene&apos;s earlier lines.
The text speed and the volume are kept for the next start in
~/.config/olvenna/olvenna.ini.

Exit status: 0 when the window is closed, 1 after a fatal error in the game folder,
2 when the command line is wrong.
</source>
        <translation>使い方: olvenna [--volume N] [--mute] [--watch] [--scene 名前] [フォルダー]

ゲームフォルダー（&quot;txt&quot;、&quot;img&quot;、&quot;bgm.wav&quot;）を遊びます。フォルダーを省くと、プログラムの
あるフォルダーを遊びます。フォルダーは読むだけです。形式: man 5 olvenna-folder

  --volume N    この回の音楽の音量。0（無音）～100（ファイルのまま）
  --mute        音楽を消音して始めます（M で戻ります）
  --scene 名前  シーン「名前」から、遊んでそこに着いたときと同じように始めます。
                名前は opn、0～5、0_～5_、badend、end。ゲージは両方とも満タンです
  --watch       作者向け: 表示中のシーンの文章か画像、または bgm.wav がディスク上で
                変わると、そのシーンを読み込み直します
  -h, --help    このヘルプを表示して終わります
  --version     バージョンを表示して終わります

キー: Space か Enter で次の行が出て、最後の行が出てからは「押」を押します。N はいつでも
「押」、S は文章の速さ（「設定」）。戦闘では 1、2、3 が画面の順の三つの行動で、矢印キーと
Enter でも選べます。Tab と Shift+Tab でボタンの間を移り、Escape で離れます。F11 で全画面。
M で音楽の消音と再開、- と +（または 9 と 0）で音楽を小さく・大きく。
Page Up と Page Down（またはマウスホイール）でシーンの前の行を振り返ります。
文字の速さと音量は次の起動まで ~/.config/olvenna/olvenna.ini に残ります。

終了ステータス: ウィンドウを閉じたとき 0、ゲームフォルダーの致命的エラーのあと 1、
コマンドラインが正しくないとき 2。
</translation>
    </message>
</context>
<context>
    <name>Display</name>
    <message>
        <source>cannot open a display: DISPLAY is not set</source>
        <translation>ディスプレイを開けません: DISPLAY が設定されていません</translation>
    </message>
    <message>
        <source>cannot open a display: DISPLAY %1 is not a display name</source>
        <translation>ディスプレイを開けません: DISPLAY の %1 はディスプレイ名ではありません</translation>
    </message>
    <message>
        <source>cannot open a display: the display %1 has no such screen</source>
        <translation>ディスプレイを開けません: ディスプレイ %1 にその画面はありません</translation>
    </message>
    <message>
        <source>cannot open a display: cannot connect to the display %1 (no X server answers there, or it refused the connection)</source>
        <translation>ディスプレイを開けません: ディスプレイ %1 に接続できません（X サーバーが応答しないか、接続を拒否しました）</translation>
    </message>
    <message>
        <source>cannot open a Wayland display: XDG_RUNTIME_DIR is not set, where its socket would be</source>
        <translation>Wayland ディスプレイを開けません: ソケットの置き場所である XDG_RUNTIME_DIR が設定されていません</translation>
    </message>
    <message>
        <source>cannot open a Wayland display: the socket&apos;s path %1 is too long</source>
        <translation>Wayland ディスプレイを開けません: ソケットのパス %1 が長すぎます</translation>
    </message>
    <message>
        <source>cannot open a Wayland display: cannot connect to %1 (no compositor answers there)</source>
        <translation>Wayland ディスプレイを開けません: %1 に接続できません（コンポジターが応答しません）</translation>
    </message>
</context>
<context>
    <name>Flow</name>
    <message>
        <source>no scene is named &quot;%1&quot;</source>
        <translation>「%1」という名前のシーンはありません</translation>
    </message>
</context>
<context>
    <name>Fom</name>
    <message>
        <source>%1
The game goes on: once the file is saved again, the scene loads again.</source>
        <translation>%1
ゲームは続きます: ファイルを保存し直すと、シーンを読み込み直します。</translation>
    </message>
</context>
<context>
    <name>Fonts</name>
    <message>
        <source>cannot read the font configuration: Japanese text may show as boxes; the Debian package fonts-ipafont-gothic brings a Japanese font</source>
        <translation>フォントの設定を読み取れません: 日本語が四角で表示されるおそれがあります。日本語フォントは Debian パッケージ fonts-ipafont-gothic で入ります</translation>
    </message>
    <message>
        <source>no font with Japanese glyphs is installed: Japanese text shows as boxes; the Debian package fonts-ipafont-gothic brings one</source>
        <translation>日本語の字形を持つフォントがありません: 日本語は四角で表示されます。Debian パッケージ fonts-ipafont-gothic で入ります</translation>
    </message>
</context>
<context>
    <name>GameDir</name>
    <message>
        <source>%1: cannot open the game folder (%2)</source>
        <translation>ゲームフォルダー %1 を開けません（%2）</translation>
    </message>
    <message>
        <source>%1: %2 names differ only in letter case: %3</source>
        <translation>%1: 大文字・小文字だけが違う名前が %2 個あります: %3</translation>
    </message>
    <message>
        <source>%1: cannot open the file (%2)</source>
        <translation>%1 を開けません（%2）</translation>
    </message>
    <message>
        <source>%1: not a regular file</source>
        <translation>%1 は通常のファイルではありません</translation>
    </message>
    <message>
        <source>cannot find the program&apos;s own folder (/proc/self/exe: %1)</source>
        <translation>プログラムのあるフォルダーがわかりません（/proc/self/exe: %1）</translation>
    </message>
</context>
<context>
    <name>Gauges</name>
    <message>
        <source>subscript out of range: gauge slot %1 (0 to 2)</source>
        <translation>インデックスが有効範囲にありません: ゲージ %1（0～2）</translation>
    </message>
    <message>
        <source>gauge %1 has no bar (0 to 1)</source>
        <translation>ゲージ %1 にはバーがありません（0～1）</translation>
    </message>
    <message>
        <source>floating-point fault in the width of gauge %1</source>
        <translation>ゲージ %1 の幅の計算で浮動小数点エラーが起きました</translation>
    </message>
    <message>
        <source>overflow: %1 + %2 does not fit in 16 bits</source>
        <translation>オーバーフロー: %1 + %2 が 16 ビットに収まりません</translation>
    </message>
</context>
<context>
    <name>LoadScene</name>
    <message>
        <source>%1: line 1: overflow: the correct-action number %2 lies outside 0 to 255</source>
        <translation>%1: 1 行目: オーバーフロー: 正解の番号 %2 が 0～255 の範囲外です</translation>
    </message>
</context>
<context>
    <name>Music</name>
    <message>
        <source>olvenna: warning: %1; playing without music</source>
        <translation>olvenna: 警告: %1。音楽なしで続けます</translation>
    </message>
    <message>
        <source>nothing is open</source>
        <translation>開いているものがありません</translation>
    </message>
    <message>
        <source>a sound is already open</source>
        <translation>すでにサウンドが開いています</translation>
    </message>
    <message>
        <source>a file name cannot hold a NUL byte</source>
        <translation>ファイル名に NUL バイトは使えません</translation>
    </message>
    <message>
        <source>its format cannot be converted (%1)</source>
        <translation>形式を変換できません（%1）</translation>
    </message>
    <message>
        <source>its rate of %1 Hz cannot be converted a piece at a time</source>
        <translation>サンプリングレート %1 Hz は少しずつ変換できません</translation>
    </message>
    <message>
        <source>no audio output: %1</source>
        <translation>音声を出力できません: %1</translation>
    </message>
    <message>
        <source>no sound is loaded</source>
        <translation>サウンドが読み込まれていません</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>not a WAV file that can be played (%1)</source>
        <translation>再生できる WAV ファイルではありません（%1）</translation>
    </message>
    <message>
        <source>not a WAV file (a sound of another kind)</source>
        <translation>WAV ファイルではありません（別の形式のサウンドです）</translation>
    </message>
    <message>
        <source>it has %1 channels; at most %2 play</source>
        <translation>チャンネルが %1 あります。再生できるのは %2 チャンネルまでです</translation>
    </message>
    <message>
        <source>its rate of %1 Hz is not one that plays (%2 to %3 Hz)</source>
        <translation>サンプリングレート %1 Hz は再生できません（%2～%3 Hz）</translation>
    </message>
    <message>
        <source>it holds no sound</source>
        <translation>音が入っていません</translation>
    </message>
    <message>
        <source>cannot go back to %1 s in the sound (%2)</source>
        <translation>%1 秒の位置に戻れません（%2）</translation>
    </message>
    <message>
        <source>cannot be read at %1 s (%2)</source>
        <translation>%1 秒の位置で読み取れません（%2）</translation>
    </message>
    <message>
        <source>the sound ends after %1 of its %2 seconds: the file was cut short or changed</source>
        <translation>%2 秒のうち %1 秒で音が終わっています: ファイルが途中で切れているか、書き換えられました</translation>
    </message>
    <message>
        <source>cannot be opened again at its start (%1)</source>
        <translation>先頭から開き直せません（%1）</translation>
    </message>
    <message>
        <source>it changed while it played</source>
        <translation>再生中に書き換えられました</translation>
    </message>
    <message>
        <source>cannot go to %1 s in the sound: %2 plays only from its start</source>
        <translation>%1 秒の位置に移れません: %2 は先頭からしか再生できません</translation>
    </message>
</context>
<context>
    <name>Picture</name>
    <message>
        <source>%1: cannot load the picture (%2)</source>
        <translation>%1 を読み込めません（%2）</translation>
    </message>
    <message>
        <source>%1: the picture is too large to load (%2)</source>
        <translation>%1 は大きすぎて読み込めません（%2）</translation>
    </message>
    <message>
        <source>not enough memory to decode it</source>
        <translation>展開するためのメモリが足りません</translation>
    </message>
    <message>
        <source>its data ends before the image data begins</source>
        <translation>画像データの前でファイルが終わっています</translation>
    </message>
    <message>
        <source>its data ends before the last line of the image</source>
        <translation>画像の最後の行までデータがありません</translation>
    </message>
    <message>
        <source>corrupt data: %1</source>
        <translation>データが壊れています: %1</translation>
    </message>
    <message>
        <source>cannot read it: %1</source>
        <translation>読み取れません: %1</translation>
    </message>
    <message>
        <source>the decoder stopped before the last line of the image</source>
        <translation>画像の最後の行の前で展開が止まりました</translation>
    </message>
    <message>
        <source>the decoder stopped before the end of its data</source>
        <translation>データの終わりの前で展開が止まりました</translation>
    </message>
    <message>
        <source>its data ends before the last scan of the image</source>
        <translation>画像の最後のスキャンまでデータがありません</translation>
    </message>
    <message>
        <source>%1 x %2 pixels</source>
        <translation>%1 × %2 ピクセル</translation>
    </message>
    <message>
        <source>its colours cannot be decoded</source>
        <translation>色を展開できません</translation>
    </message>
    <message>
        <source>not enough memory to hold it</source>
        <translation>画像を置くためのメモリが足りません</translation>
    </message>
    <message>
        <source>%1: not a picture of a kind the game reads (%2)</source>
        <translation>%1 はゲームが読める形式の画像ではありません（%2）</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>a file of %1 MiB; the game loads pictures of up to %2 MiB</source>
        <translation>%1 MiB のファイルです。読み込める画像は %2 MiB までです</translation>
    </message>
    <message>
        <source>not enough memory to load it</source>
        <translation>読み込むためのメモリが足りません</translation>
    </message>
    <message>
        <source>%1: cannot load the picture (not enough memory)</source>
        <translation>%1 を読み込めません（メモリが足りません）</translation>
    </message>
    <message>
        <source>a segment of it runs past the end of its data</source>
        <translation>セグメントがデータの終わりを越えています</translation>
    </message>
    <message>
        <source>its arithmetic-coded data ends without an end marker, so it may have been cut short</source>
        <translation>算術符号化のデータが終了マーカーなしで終わっており、途中で切れている可能性があります</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>ファイルが空です</translation>
    </message>
    <message>
        <source>a BMP header of %1 bytes</source>
        <translation>%1 バイトの BMP ヘッダー</translation>
    </message>
    <message>
        <source>a kind of BMP the game does not read (%1 bits a pixel, coding %2)</source>
        <translation>ゲームが読まない種類の BMP（1 画素 %1 ビット、符号化 %2）</translation>
    </message>
    <message>
        <source>it has no pixels</source>
        <translation>画素がありません</translation>
    </message>
    <message>
        <source>a run-length coded BMP stored top-down</source>
        <translation>上から下へ格納されたランレングス符号化の BMP</translation>
    </message>
    <message>
        <source>a palette of %1 colours</source>
        <translation>%1 色のパレット</translation>
    </message>
    <message>
        <source>a colour mask of all 32 bits</source>
        <translation>32 ビットすべての色マスク</translation>
    </message>
    <message>
        <source>it holds no image</source>
        <translation>画像を含んでいません</translation>
    </message>
    <message>
        <source>a block of an unknown kind</source>
        <translation>不明な種類のブロック</translation>
    </message>
    <message>
        <source>codes of more than 12 bits</source>
        <translation>12 ビットを超える符号</translation>
    </message>
    <message>
        <source>an LZW code out of sequence</source>
        <translation>順序の合わない LZW 符号</translation>
    </message>
    <message>
        <source>a PNG without its header</source>
        <translation>ヘッダーのない PNG</translation>
    </message>
    <message>
        <source>an icon of %1 bits a pixel</source>
        <translation>1 画素 %1 ビットのアイコン</translation>
    </message>
    <message>
        <source>more than %1 scans, more than any encoder writes</source>
        <translation>スキャンが %1 を超えています（どのエンコーダーもこれほど書きません）</translation>
    </message>
    <message>
        <source>its first %1 scans go over the picture more than %2 times, where encoders go over it a few times</source>
        <translation>最初の %1 スキャンで画像全体を %2 回を超えてなぞっています（エンコーダーなら数回です）</translation>
    </message>
    <message>
        <source>%1 x %2 pixels in several scans, whose decoding holds %3 MiB, more than the game gives it</source>
        <translation>複数スキャンの %1 × %2 ピクセルで、デコードに %3 MiB を要し、ゲームが許す量を超えています</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>不明なオプション「%1」です。</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>不明なオプションです: %1。</translation>
    </message>
    <message>
        <source>Missing value after &apos;%1&apos;.</source>
        <translation>「%1」の後に値がありません。</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>「%1」の後に余分な値があります。</translation>
    </message>
</context>
<context>
    <name>Report</name>
    <message>
        <source>Olvenna</source>
        <translation>Olvenna - エラー</translation>
    </message>
</context>
<context>
    <name>Screen</name>
    <message>
        <source>Your gauge</source>
        <translation>あなたのゲージ</translation>
    </message>
    <message>
        <source>Opponent&apos;s gauge</source>
        <translation>相手のゲージ</translation>
    </message>
    <message>
        <source>Key: N (Space or Enter once the last line shows)</source>
        <translation>キー: N（最後の行が出てからは Space か Enter でも）</translation>
    </message>
    <message>
        <source>Key: S</source>
        <translation>キー: S</translation>
    </message>
    <message>
        <source>Key: %1 (or the arrow keys and Enter)</source>
        <translation>キー: %1（矢印キーと Enter でも）</translation>
    </message>
    <message>
        <source>Waiting</source>
        <translation>待っています</translation>
    </message>
    <message>
        <source>Waiting for battle %1</source>
        <translation>バトル%1を待っています</translation>
    </message>
    <message>
        <source>Battle %1</source>
        <translation>バトル%1</translation>
    </message>
    <message>
        <source>Battle %1 won</source>
        <translation>バトル%1に勝ちました</translation>
    </message>
    <message>
        <source>Battle %1 lost</source>
        <translation>バトル%1に負けました</translation>
    </message>
</context>
<context>
    <name>SceneWatcher</name>
    <message>
        <source>the system&apos;s limit of watches is reached: see fs.inotify.max_user_watches</source>
        <translation>システムの監視数の上限に達しています: fs.inotify.max_user_watches を参照してください</translation>
    </message>
    <message>
        <source>the game folder</source>
        <translation>ゲームフォルダー</translation>
    </message>
    <message>
        <source>--watch: cannot watch %1, so its changes do not show</source>
        <translation>--watch: %1 を監視できないため、その変更は反映されません</translation>
    </message>
</context>
<context>
    <name>Settings</name>
    <message>
        <source>olvenna: warning: %1: %2; the choices start afresh</source>
        <translation>olvenna: 警告: %1: %2。設定は初めからになります</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>larger than %1 KiB: not a settings file</source>
        <translation>%1 KiB を超えています。設定ファイルではありません</translation>
    </message>
    <message>
        <source>not a settings file</source>
        <translation>設定ファイルではありません</translation>
    </message>
    <message>
        <source>&quot;%1&quot; holds no value the game knows</source>
        <translation>「%1」の値はゲームの知らないものです</translation>
    </message>
    <message>
        <source>written by a later version (%1)</source>
        <translation>新しいバージョン（%1）が書いたものです</translation>
    </message>
    <message>
        <source>olvenna: warning: %1: cannot be written; the choices are not kept</source>
        <translation>olvenna: 警告: %1: 書き込めません。設定は残りません</translation>
    </message>
</context>
<context>
    <name>Start</name>
    <message>
        <source>olvenna: warning: %1</source>
        <translation>olvenna: 警告: %1</translation>
    </message>
    <message>
        <source>--watch: the game folder cannot be watched, so its changes do not show</source>
        <translation>--watch: ゲームフォルダーを監視できないため、変更は反映されません</translation>
    </message>
</context>
<context>
    <name>SystemReason</name>
    <message>
        <source>No such file or directory</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>Permission denied</source>
        <translation>アクセス権がありません</translation>
    </message>
    <message>
        <source>Operation not permitted</source>
        <translation>操作が許可されていません</translation>
    </message>
    <message>
        <source>Too many levels of symbolic links</source>
        <translation>シンボリックリンクの階層が深すぎます</translation>
    </message>
    <message>
        <source>File name too long</source>
        <translation>ファイル名が長すぎます</translation>
    </message>
    <message>
        <source>Not a directory</source>
        <translation>フォルダーではありません</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>フォルダーです</translation>
    </message>
    <message>
        <source>Input/output error</source>
        <translation>入出力エラーです</translation>
    </message>
    <message>
        <source>Cannot allocate memory</source>
        <translation>メモリが足りません</translation>
    </message>
    <message>
        <source>Too many open files</source>
        <translation>開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>Too many open files in system</source>
        <translation>システム全体で開いているファイルが多すぎます</translation>
    </message>
    <message>
        <source>No such device or address</source>
        <translation>デバイスまたはアドレスがありません</translation>
    </message>
    <message>
        <source>No such device</source>
        <translation>デバイスがありません</translation>
    </message>
    <message>
        <source>Invalid argument</source>
        <translation>引数が無効です</translation>
    </message>
    <message>
        <source>Value too large for defined data type</source>
        <translation>値が大きすぎます</translation>
    </message>
    <message>
        <source>File too large</source>
        <translation>ファイルが大きすぎます</translation>
    </message>
    <message>
        <source>Stale file handle</source>
        <translation>ファイルハンドルが古くなっています</translation>
    </message>
    <message>
        <source>Resource temporarily unavailable</source>
        <translation>リソースが一時的に使えません</translation>
    </message>
    <message>
        <source>Interrupted system call</source>
        <translation>システムコールが中断されました</translation>
    </message>
    <message>
        <source>error %1</source>
        <translation>エラー %1</translation>
    </message>
</context>
<context>
    <name>Text</name>
    <message>
        <source>subscript out of range: speed %1</source>
        <translation>インデックスが有効範囲にありません: 速度 %1</translation>
    </message>
</context>
<context>
    <name>TextFiles</name>
    <message>
        <source>%1: cannot read the file (%2)</source>
        <translation>%1 を読み取れません（%2）</translation>
    </message>
    <message>
        <source>%1: line %2: line too long (over 1 MiB)</source>
        <translation>%1: %2 行目: 行が長すぎます（1 MiB 超）</translation>
    </message>
    <message>
        <source>%1: line %2: not enough memory to read the line</source>
        <translation>%1: %2 行目: 行を読むためのメモリが足りません</translation>
    </message>
    <message>
        <source>%1: input past the end of the file</source>
        <translation>%1: ファイルの終わりより先を読もうとしました</translation>
    </message>
    <message>
        <source>%1: file number %2 is already open</source>
        <translation>%1: ファイル番号 %2 はすでに使われています</translation>
    </message>
    <message>
        <source>bad file number %1: no file is open under it</source>
        <translation>ファイル番号 %1 が不正です（開いているファイルがありません）</translation>
    </message>
</context>
</TS>
